"""run_in_xvfb.py COMMAND [ARGS...]: runs the command on a private Xvfb and passes on its status."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winharness import Xvfb  # noqa: E402

if __name__ == "__main__":
    with Xvfb() as x:
        sys.exit(subprocess.run(sys.argv[1:], env=x.env(), timeout=240).returncode)
