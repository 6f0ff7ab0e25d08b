import ast
import os
import re
import subprocess
import sys

import pykeldrix

# The stub that the build puts beside the module, as an installation does.
STUB = os.path.join(os.path.dirname(pykeldrix.__file__), "pykeldrix.pyi")
README = os.path.join(os.path.dirname(__file__), os.pardir, os.pardir, "README.md")


def test_stub_names_exactly_the_public_names_of_the_module():
    with open(STUB) as stub:
        tree = ast.parse(stub.read())
    declared, exported = set(), None
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            declared.add(node.name)
        elif isinstance(node, ast.AnnAssign) and node.target.id == "__all__":
            exported = ast.literal_eval(node.value)
        elif isinstance(node, ast.AnnAssign):
            declared.add(node.target.id)
    public = {name for name in dir(pykeldrix) if not name.startswith("_")}
    assert declared == public
    assert sorted(exported) == sorted(public)


def type_check(tmp_path, source):
    """mypy's verdict on `source` against the stub: its return code and output."""
    (tmp_path / "example.py").write_text(source)
    # mypy takes a directory on the interpreter's path for installed code and keeps quiet about
    # the stubs there: the stub's directory is given as MYPYPATH alone, so its own faults show.
    env = {name: value for name, value in os.environ.items() if name != "PYTHONPATH"}
    env["MYPYPATH"] = os.path.dirname(STUB)
    # pyarrow carries no type information; a module found with none at all, as the extension
    # module is without its stub, is still an error (import-not-found).
    out = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", "--disable-error-code=import-untyped", "example.py"],
        cwd=tmp_path, env=env, capture_output=True, text=True, timeout=300,
    )
    return out.returncode, out.stdout + out.stderr


def test_readme_example_type_checks_against_the_stub(tmp_path):
    with open(README) as readme:
        [example] = re.findall(r"```python\n(.*?)```", readme.read(), re.DOTALL)
    returncode, output = type_check(tmp_path, example)
    assert returncode == 0, output


def test_the_stub_takes_path_objects_wherever_a_path_is_taken(tmp_path):
    calls = """\
from pathlib import Path
import pykeldrix

buffer = pykeldrix.generate_1DxT(pykeldrix.buildFPHArray([1.0]))
pykeldrix.write(buffer, Path("a.keld"))
pykeldrix.read(Path("a.keld"))
pykeldrix.export_tree(buffer, Path("a.csv"), pykeldrix.CSV)
pykeldrix.export_tree(Path("a.keld"), Path("b.csv"))
pykeldrix.merge_keldrix_to_file(buffer, buffer, Path("b.keld"))
pykeldrix.write(buffer, 3)
"""
    returncode, output = type_check(tmp_path, calls)
    # Only the last call, whose filename is no path, is an error.
    assert returncode == 1 and output.count("error:") == 1 and "example.py:10: error" in output, output
