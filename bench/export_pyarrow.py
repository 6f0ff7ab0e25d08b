"""Writes the table of bins that bench-export exported (its Arrow IPC file) with pyarrow alone,
in the same three formats and with the same settings: Parquet in row groups of 1024 rows with
the special counts as schema metadata, CSV behind the same comment block, Arrow IPC. Prints the
best of five times and the file sizes, to set beside bench-export's figures.

Run after bench-export, on its directory:
  build/bench/bench/bench-export /tmp/keldrix-export-bench
  .venv/bin/python bench/export_pyarrow.py /tmp/keldrix-export-bench
"""

import os
import sys

import pyarrow as pa
import pyarrow.csv as csv
import pyarrow.parquet as pq

from timing import best_time

REPEATS = 5


def write_parquet(table, path, compression):
    pq.write_table(table, path, row_group_size=1024, store_schema=True, compression=compression)


def write_csv(table, comments, path):
    with pa.OSFile(path, "wb") as sink:
        sink.write(comments)
        csv.write_csv(table, sink)


def write_ipc(table, path):
    with pa.OSFile(path, "wb") as sink, pa.ipc.new_file(sink, table.schema) as writer:
        writer.write_table(table)


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "/tmp/keldrix-export-bench"
    with pa.memory_map(os.path.join(directory, "bins.arrow")) as source:
        table = pa.ipc.open_file(source).read_all()
    # The special counts as bench-export wrote them: Parquet schema metadata and CSV comments.
    counts = pq.read_schema(os.path.join(directory, "bins.parquet")).metadata
    with open(os.path.join(directory, "bins.csv"), "rb") as exported:
        comments = b"".join(line for line in exported if line.startswith(b"#"))
    print(f"pyarrow {pa.__version__}, {table.num_rows} bins")
    for name, write, file in [
        ("Arrow IPC", lambda path: write_ipc(table, path), "pyarrow.arrow"),
        # Uncompressed like the export; snappy is pyarrow's default.
        ("Parquet", lambda path: write_parquet(table.replace_schema_metadata(counts), path, None), "pyarrow.parquet"),
        ("Parquet snappy", lambda path: write_parquet(table.replace_schema_metadata(counts), path, "snappy"),
         "pyarrow-snappy.parquet"),
        ("CSV", lambda path: write_csv(table, comments, path), "pyarrow.csv"),
    ]:
        path = os.path.join(directory, file)
        elapsed = best_time(lambda: write(path), REPEATS) * 1000
        print(f"pyarrow {name:<14} {elapsed:8.2f} ms {os.path.getsize(path):12d} bytes  {path}")


if __name__ == "__main__":
    main()
