# Arrow and Parquet C++ as the pyarrow wheel ships them: the headers under pyarrow.get_include()
# and only the versioned shared libraries (libarrow.so.2000, no libarrow.so), so the imported
# targets name those files directly. Their include directory is a system one: Arrow's headers
# do not build warning-free under -Wextra.
#
# Needs Python_EXECUTABLE to be an interpreter with pyarrow of exactly this version installed
# (scripts/setup puts it into .venv); the extension module finds the same libraries at run time.

set(KELDRIX_PYARROW_VERSION 20.0.0)

find_package(Python 3.10 EXACT REQUIRED COMPONENTS Interpreter)
set(pyarrow_query "import pyarrow as pa; \
print(pa.__version__, pa.get_include(), pa.get_library_dirs()[0], pa.cpp_build_info.so_version, sep=';')")
execute_process(
  COMMAND "${Python_EXECUTABLE}" -c "${pyarrow_query}"
  OUTPUT_VARIABLE pyarrow_facts
  ERROR_VARIABLE pyarrow_error
  RESULT_VARIABLE pyarrow_failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(pyarrow_failed)
  message(FATAL_ERROR "The export needs pyarrow==${KELDRIX_PYARROW_VERSION} in ${Python_EXECUTABLE} "
                      "(run scripts/setup and pass -DPython_EXECUTABLE=.venv/bin/python):\n${pyarrow_error}")
endif()
list(GET pyarrow_facts 0 pyarrow_version)
list(GET pyarrow_facts 1 pyarrow_include)
list(GET pyarrow_facts 2 pyarrow_libraries)
list(GET pyarrow_facts 3 pyarrow_so_version)
if(NOT pyarrow_version STREQUAL KELDRIX_PYARROW_VERSION)
  message(FATAL_ERROR "The export needs pyarrow==${KELDRIX_PYARROW_VERSION}, but ${Python_EXECUTABLE} has pyarrow "
                      "${pyarrow_version}")
endif()

foreach(library arrow parquet)
  set(location "${pyarrow_libraries}/lib${library}.so.${pyarrow_so_version}")
  if(NOT EXISTS "${location}")
    message(FATAL_ERROR "pyarrow ${pyarrow_version} lacks ${location}")
  endif()
  add_library(Arrow::${library} SHARED IMPORTED GLOBAL)
  set_target_properties(Arrow::${library} PROPERTIES
    IMPORTED_LOCATION "${location}"
    INTERFACE_INCLUDE_DIRECTORIES "${pyarrow_include}")
endforeach()
set_target_properties(Arrow::parquet PROPERTIES INTERFACE_LINK_LIBRARIES Arrow::arrow)
message(STATUS "Arrow C++ ${pyarrow_version} from ${pyarrow_libraries}")
