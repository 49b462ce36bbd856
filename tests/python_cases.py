"""Lists the unittest cases of a folder's test_*.py files for CTest (tests/PythonTests.cmake): one
line "FILE<TAB>Class.test_method" per case. Exits 1 with the reason when a file cannot be loaded,
runs no unittest.main(), two files hold a case of the same name, or there is no case at all.

    python3 tests/python_cases.py FOLDER [VAR=VALUE...]    (the tests' environment, for the import)
"""

import importlib.util
import os
import sys
import unittest


def flatten(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from flatten(item)
        else:
            yield item


def cases(folder):
    """[(file, "Class.method")] in file order; raises ValueError for the faults above."""
    found, owner = [], {}
    for name in sorted(os.listdir(folder)):
        if not (name.startswith("test_") and name.endswith(".py")):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            if "unittest.main(" not in f.read():
                raise ValueError(f"{name} runs no unittest.main(), so its cases cannot be run one by one")
        spec = importlib.util.spec_from_file_location(name[:-3], path)
        module = importlib.util.module_from_spec(spec)
        try:
            spec.loader.exec_module(module)
        except Exception as e:  # whatever stops the import is the reason to report
            raise ValueError(f"{name} cannot be loaded: {type(e).__name__}: {e}") from e
        for test in flatten(unittest.defaultTestLoader.loadTestsFromModule(module)):
            case = test.id().split(".", 1)[1]
            if case in owner:
                raise ValueError(f"{case} is in both {owner[case]} and {name}")
            owner[case] = name
            found.append((name, case))
    if not found:
        raise ValueError(f"no test_*.py case in {folder}")
    return found


def main(argv):
    folder = argv[1]
    for pair in argv[2:]:
        var, _, value = pair.partition("=")
        os.environ[var] = value
    try:
        listed = cases(folder)
    except ValueError as e:
        print(f"python_cases.py: {e}", file=sys.stderr)
        return 1
    for name, case in listed:
        print(f"{name}\t{case}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
