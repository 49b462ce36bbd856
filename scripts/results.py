#!/usr/bin/env python3
"""Test results as the test command counts them: TAP read strictly, CTest's JUnit file as TAP.

    results.py junit FILE [--prefix TEXT]   CTest's --output-junit file as TAP result lines
    results.py tap FILE [--prefix TEXT]     a TAP stream (nested subtests allowed, as node --test
                                            writes them) as flat result lines, one per leaf test
    results.py count FILE --status N [--name STAGE]
                                            "PASSED FAILED SKIPPED" of a stage's output (TAP
                                            among other lines) and its exit status N

The first two print "ok - NAME", "not ok - NAME: why" and "ok - NAME # SKIP why" lines, no plan, and
exit 1 when any is "not ok". A fault of the stream itself is a failure of its own: a missing plan or
one that does not match the results (output cut short), results of a subtest without the line of
their parent, "Bail out!". CTest's tests that did not run count as failures, except those skipped on
purpose (SKIP_REGULAR_EXPRESSION, SKIP_RETURN_CODE) and disabled ones, which are skipped. count adds
one failure for a stage that exited non-zero without reporting a failure, and one for a stage that
reported nothing; it says why on standard error.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET

RESULT = re.compile(r"^(\s*)(not ok|ok)\b(?:\s+\d+)?(?:\s*-)?\s*(.*)$")
PLAN = re.compile(r"^(\s*)1\.\.(\d+)\b")
DIRECTIVE = re.compile(r"\s+#\s*(SKIP|TODO)\b\s*(.*)$", re.IGNORECASE)


class Result:
    def __init__(self, ok, name, directive, why):
        self.ok, self.name, self.directive, self.why = ok, name, directive, why
        self.children = None  # the Block of its subtests


class Block:
    def __init__(self, indent):
        self.indent, self.results, self.plan = indent, [], None


def parse(lines):
    """(top-level Block, [faults of the stream]). Lines that are not TAP are left alone."""
    stack, faults, yaml_end = [Block(0)], [], None
    for line in lines:
        line = line.rstrip("\n")
        if yaml_end is not None:
            if line == yaml_end:
                yaml_end = None
            continue
        if line.strip().startswith("Bail out!"):
            faults.append(line.strip())
            continue
        plan, result = PLAN.match(line), RESULT.match(line)
        if result and not line.lstrip().startswith(("ok", "not ok")):
            result = None
        if not plan and not result:
            if line.strip() == "---" and stack[-1].results:
                yaml_end = line.replace("---", "...")  # the result's YAML block: details, not results
            continue
        indent = len((plan or result).group(1))
        children = None
        while len(stack) > 1 and stack[-1].indent > indent:
            if children is not None:
                faults.append(f"subtest results without their parent line (near \"{line.strip()}\")")
            children = stack.pop()
        if stack[-1].indent < indent:
            stack.append(Block(indent))
        block = stack[-1]
        if plan:
            block.plan = int(plan.group(2))
            continue
        text = result.group(3)
        directive = DIRECTIVE.search(text)
        name = text[:directive.start()] if directive else text
        r = Result(result.group(2) == "ok", name.strip(), directive and directive.group(1).upper(),
                   directive.group(2).strip() if directive else "")
        if children is not None:
            r.children = children
            check_plan(children, r.name, faults)
        block.results.append(r)
    while len(stack) > 1:
        faults.append("the output ends inside a subtest")
        stack.pop()
    if stack[0].results or stack[0].plan is not None:
        check_plan(stack[0], None, faults)
    return stack[0], faults


def check_plan(block, parent, faults):
    where = f" in {parent}" if parent else ""
    if block.plan is None:
        faults.append(f"no plan line{where}: the output was cut short")
    elif block.plan != len(block.results):
        faults.append(f"planned {block.plan} tests{where}, {len(block.results)} reported")


def leaves(block, prefix=""):
    """(name, "pass" | "fail" | "skip", why) for each test without subtests; a parent that failed
    while none of its subtests did is a failure of its own."""
    for r in block.results:
        name = prefix + r.name
        if r.children and r.children.results:
            inner = list(leaves(r.children, name + " > "))
            yield from inner
            if not r.ok and all(kind != "fail" for _, kind, _ in inner):
                yield name, "fail", r.why or "failed after its subtests"
        elif r.directive:
            yield name, "skip", (r.why or "skipped") if r.directive == "SKIP" else f"todo: {r.why}"
        else:
            yield name, "pass" if r.ok else "fail", r.why


def skip_reason(output, fallback):
    """GoogleTest's reason (the line after "FILE:LINE: Skipped"), else the output's last line."""
    lines = [line for line in output.splitlines() if line.strip()]
    for line, after in zip(lines, lines[1:]):
        if line.endswith(": Skipped"):
            return after.strip()
    return lines[-1].strip() if lines else fallback


def junit_leaves(path):
    try:
        cases = ET.parse(path).getroot().iter("testcase")
    except (OSError, ET.ParseError) as e:
        return [("CTest's results", "fail", f"unreadable: {e}")]
    out = []
    for case in cases:
        status, skipped = case.get("status"), case.find("skipped")
        message = skipped.get("message", "") if skipped is not None else ""
        if status == "run":
            out.append((case.get("name"), "pass", ""))
        elif status == "disabled" or (status == "notrun" and message.startswith("SKIP_")):
            out.append((case.get("name"), "skip", skip_reason(case.findtext("system-out") or "", status)))
        else:
            failure = case.find("failure")
            if failure is not None:
                message = failure.get("message", "")
            out.append((case.get("name"), "fail", message or "failed"))
    if not out:
        out.append(("CTest's results", "fail", "no test ran"))
    return out


def print_leaves(items, prefix):
    failed = False
    for name, kind, why in items:
        name = prefix + name
        if kind == "pass":
            print(f"ok - {name}")
        elif kind == "skip":
            print(f"ok - {name} # SKIP {why}")
        else:
            failed = True
            print(f"not ok - {name}" + (f": {why}" if why else ""))
    return 1 if failed else 0


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.readlines()


def count(path, status, stage):
    top, faults = parse(read(path))
    tally = {"pass": 0, "fail": 0, "skip": 0}
    for _, kind, _ in leaves(top):
        tally[kind] += 1
    for fault in faults:
        print(f"{stage}: {fault}", file=sys.stderr)
        tally["fail"] += 1
    if status != 0 and tally["fail"] == 0:
        print(f"{stage}: exited with status {status} without reporting a failure", file=sys.stderr)
        tally["fail"] += 1
    if not top.results and not faults and status == 0:
        print(f"{stage}: reported no test", file=sys.stderr)
        tally["fail"] += 1
    print(tally["pass"], tally["fail"], tally["skip"])


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("what", choices=["junit", "tap", "count"])
    ap.add_argument("file")
    ap.add_argument("--prefix", default="")
    ap.add_argument("--status", type=int, default=0)
    ap.add_argument("--name", default="the stage")
    args = ap.parse_args(argv[1:])
    if args.what == "junit":
        return print_leaves(junit_leaves(args.file), args.prefix)
    if args.what == "count":
        count(args.file, args.status, args.name)
        return 0
    try:
        top, faults = parse(read(args.file))
    except OSError as e:
        top, faults = Block(0), [f"no output: {e}"]
    items = list(leaves(top)) + [("the TAP stream", "fail", fault) for fault in faults]
    if not items:
        items = [("the TAP stream", "fail", "no test reported")]
    return print_leaves(items, args.prefix)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
