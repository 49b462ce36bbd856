#!/usr/bin/env python3
"""Fails when a script of the repository calls a command that the set-up does not install.

Every command that a shell script (*.sh) or a Python script (*.py) calls must come from a Debian
package that scripts/packages.sh names, from a package those depend on, or from the base system
(the packages every Debian system has, essential or required, and git and python3). A command that only speeds things up
may be used inside `if command -v TOOL ...; then` or after `command -v TOOL ... &&`, and nowhere else.

What counts as a call: the command word of every simple command, also inside $(...), <(...), `...`,
`bash -c '...'` and trap strings; the command after a wrapper (exec, env, sudo, timeout, emcmake ...)
and after a function of the script that runs "$@" (e.g. `check NAME COMMAND...`); a tool named in a
CMake option (-DCMAKE_..._LAUNCHER=, _COMPILER=, _EMULATOR=) or as CC/CXX; and in Python, the
program of subprocess.run([...]) and the like when it is written out. Commands are looked up where a
fresh machine's PATH would find them, never in /usr/local, and their packages asked of dpkg.

    python3 scripts/check-tools.py [ROOT]      (default: the repository holding this script)

Prints "FILE:LINE: COMMAND: why" for each call at fault and exits 1; else one line saying so.
"""

import ast
import os
import re
import subprocess
import sys

BASE_PACKAGES = {"coreutils", "bash", "git", "python3", "apt"}
COMMAND_DIRS = ["/usr/sbin", "/usr/bin", "/sbin", "/bin"]
BUILTINS = set("""
. : [ alias bg bind break builtin caller cd compgen complete compopt continue declare dirs disown echo
enable eval exit export false fc fg getopts hash help history jobs kill let local logout mapfile popd
printf pushd pwd read readarray readonly return set shift shopt source suspend test times trap true type
typeset ulimit umask unalias unset wait
""".split())
# Commands that run the command given after their options; the value is how many plain words they take
# before it (timeout's duration).
WRAPPERS = {"exec": 0, "command": 0, "time": 0, "env": 0, "sudo": 0, "nice": 0, "nohup": 0, "xargs": 0,
            "timeout": 1, "stdbuf": 0, "emcmake": 0, "emmake": 0}
OPERATORS = ["&&", "||", ";;", "|&", "&>>", "&>", "<<<", "<<-", "<<", ">>", ">&", "<&", "<>", ">|",
             ";", "|", "&", "(", ")", "<", ">"]
REDIRECTS = {"&>>", "&>", "<<<", "<<-", "<<", ">>", ">&", "<&", "<>", ">|", "<", ">"}
SEPARATORS = {";", "\n", "&", "&&", "||", "|", "|&", ";;"}
TOOL_OPTION = re.compile(r"-DCMAKE_\w*(?:_LAUNCHER|_COMPILER|_EMULATOR)=([A-Za-z0-9_.+-]+)(?=[\s\"')]|$)")
COMPILER_VARIABLE = re.compile(r"^(?:CC|CXX)=(?:\$\{(?:CC|CXX):-)?([A-Za-z0-9_.+-]+)")
NAME = re.compile(r"^[A-Za-z0-9_.+-]+$")


# ---- reading shell -------------------------------------------------------------------------------

class Word:
    def __init__(self, raw, lit, line, subs):
        self.raw = raw    # as written
        self.lit = lit    # without quotes, or None when it holds an expansion
        self.line = line
        self.subs = subs  # [(script text, first line)] of $(...), `...` and <(...) inside it


class Lexer:
    """Splits a shell script into words and operators, keeping line numbers; skips comments and
    here-documents; keeps command substitutions as scripts of their own."""

    def __init__(self, text, line=1):
        self.s, self.i, self.line = text, 0, line
        self.tokens, self.heredocs = [], []

    def peek(self, k=0):
        j = self.i + k
        return self.s[j] if j < len(self.s) else ""

    def run(self):
        while self.i < len(self.s):
            c = self.peek()
            if c in " \t":
                self.i += 1
            elif c == "\\" and self.peek(1) == "\n":
                self.i += 2
                self.line += 1
            elif self.s.startswith("((", self.i):
                self.i += 2  # an arithmetic command: no command inside
                self.balanced("(", ")")
                self.balanced("(", ")")
            elif c == "#":
                while self.i < len(self.s) and self.peek() != "\n":
                    self.i += 1
            elif c == "\n":
                self.tokens.append(("op", "\n", self.line))
                self.i += 1
                self.line += 1
                self.skip_heredocs()
            elif c in "<>" and self.peek(1) == "(":
                line = self.line
                self.i += 1
                body = self.balanced("(", ")")
                self.tokens.append(("word", Word("<(...)", None, line, [(body, line)]), line))
            elif self.operator():
                pass
            else:
                self.word()
        return self.tokens

    def operator(self):
        for op in OPERATORS:
            if self.s.startswith(op, self.i):
                self.i += len(op)
                self.tokens.append(("op", op, self.line))
                if op in ("<<", "<<-"):
                    self.heredoc_word()
                return True
        return False

    def heredoc_word(self):
        while self.peek() in " \t":
            self.i += 1
        start = self.i
        while self.i < len(self.s) and self.peek() not in " \t\n;|&<>()":
            self.i += 1
        self.heredocs.append((self.s[start:self.i].strip("'\""), self.tokens[-1][1] == "<<-"))
        self.tokens.append(("word", Word(self.s[start:self.i], None, self.line, []), self.line))

    def skip_heredocs(self):
        for delimiter, tabs in self.heredocs:
            while self.i < len(self.s):
                end = self.s.find("\n", self.i)
                end = len(self.s) if end < 0 else end
                text = self.s[self.i:end]
                self.i = end + 1
                self.line += 1
                if (text.lstrip("\t") if tabs else text) == delimiter:
                    break
        self.heredocs = []

    def balanced(self, open_, close):
        """The text up to the matching close (self.i just past the opening), quotes respected."""
        depth, start = 1, self.i
        while self.i < len(self.s):
            c = self.peek()
            if c == "\\":
                self.i += 2
                continue
            if c == "'":
                self.i = self.s.find("'", self.i + 1) + 1 or len(self.s)
                continue
            if c == '"':
                self.double_quoted([])
                continue
            if c == "\n":
                self.line += 1
            if c == open_:
                depth += 1
            elif c == close:
                depth -= 1
                if depth == 0:
                    self.i += 1
                    return self.s[start:self.i - 1]
            self.i += 1
        return self.s[start:]

    def dollar(self, subs):
        """At a $: reads the expansion; returns its text."""
        start, line = self.i, self.line
        if self.s.startswith("$((", self.i):
            self.i += 3
            self.balanced("(", ")")
            self.balanced("(", ")")
        elif self.s.startswith("$(", self.i):
            self.i += 2
            subs.append((self.balanced("(", ")"), line))
        elif self.s.startswith("${", self.i):
            self.i += 2
            self.balanced("{", "}")
        else:
            self.i += 1
            while self.i < len(self.s) and (self.peek().isalnum() or self.peek() == "_"):
                self.i += 1
            if self.i == start + 1 and self.peek() and self.peek() in "@*#?$!-":
                self.i += 1  # $@, $?, ...
        return self.s[start:self.i]

    def backtick(self, subs):
        start, line = self.i, self.line
        end = self.s.find("`", self.i + 1)
        end = len(self.s) if end < 0 else end
        subs.append((self.s[self.i + 1:end], line))
        self.line += self.s.count("\n", self.i, end)
        self.i = end + 1
        return self.s[start:self.i]

    def double_quoted(self, subs):
        """At a ": reads to the closing quote; returns (text without quotes, whether it expands)."""
        self.i += 1
        out, expands = [], False
        while self.i < len(self.s) and self.peek() != '"':
            c = self.peek()
            if c == "\\":
                out.append(self.peek(1))
                self.i += 2
            elif c == "$" and self.peek(1) not in ('"', ""):
                out.append(self.dollar(subs))
                expands = True
            elif c == "`":
                out.append(self.backtick(subs))
                expands = True
            else:
                if c == "\n":
                    self.line += 1
                out.append(c)
                self.i += 1
        self.i += 1
        return "".join(out), expands

    def word(self):
        start, line, subs, lit, expands = self.i, self.line, [], [], False
        while self.i < len(self.s):
            c = self.peek()
            if c in " \t\n;|&()<>":
                if c == "(" and re.match(r"^[A-Za-z_]\w*\+?=$", self.s[start:self.i]):
                    self.i += 1  # an array: name=( ... )
                    inner = Lexer(self.balanced("(", ")"), line).run()
                    for kind, value, _ in inner:
                        if kind == "word":
                            subs.extend(value.subs)
                    expands = True
                    continue
                if c in "<>" and self.s[start:self.i].isdigit():
                    return  # a descriptor number: the operator follows
                break
            if c == "\\":
                if self.peek(1) == "\n":
                    self.line += 1
                else:
                    lit.append(self.peek(1))
                self.i += 2
            elif c == "'":
                end = self.s.find("'", self.i + 1)
                end = len(self.s) if end < 0 else end
                lit.append(self.s[self.i + 1:end])
                self.line += self.s.count("\n", self.i, end)
                self.i = end + 1
            elif c == '"':
                text, e = self.double_quoted(subs)
                lit.append(text)
                expands |= e
            elif c == "$" and self.peek(1):
                lit.append(self.dollar(subs))
                expands = True
            elif c == "`":
                lit.append(self.backtick(subs))
                expands = True
            else:
                lit.append(c)
                self.i += 1
        raw = self.s[start:self.i]
        self.tokens.append(("word", Word(raw, None if expands else "".join(lit), line, subs), line))


# ---- finding the calls in shell --------------------------------------------------------------------

class Script:
    """The calls of one shell script: uses [(line, command)], the functions it defines, and which
    of them run their arguments as a command ("runners": name -> how many arguments come first)."""

    def __init__(self, path, text, runners):
        self.path, self.uses, self.functions, self.runners = path, [], set(), runners
        self.parse(Lexer(text).run(), frozenset())

    def use(self, name, line, guards):
        if name not in guards:
            self.uses.append((line, name))

    def parse(self, tokens, guards, captured=False, function=None):
        # The open compound commands, innermost last: kind ("if", "block", "case", "function"),
        # the tools guarded in the part being read, and for a function its name, the shifts it made
        # so far and whether its body has begun.
        stack = [{"kind": "top", "guards": frozenset()}] + ([function] if function else [])
        command, redirect, after_guard = [], False, set()
        condition = None  # the commands of an if's condition, read when its `then` comes
        mode = "command"  # or "for", "test" ([[ ... ]]), "case-word", "case-pattern"
        for kind, value, line in tokens + [("op", "\n", 0)]:
            active = guards | stack[-1]["guards"] | after_guard
            if kind == "word":
                for text, first in value.subs:
                    self.parse(Lexer(text, first).run(), active, True, self.function_frame(stack))
                if redirect:
                    redirect = False
                elif mode == "function-name":
                    self.functions.add(value.lit)  # function NAME { ... }
                    stack.append({"kind": "function", "guards": frozenset(), "name": value.lit,
                                  "shifts": 0, "body": False})
                    mode = "command"
                elif mode != "command":
                    mode = self.skip_word(value.lit, mode, stack)
                elif command or not self.keyword(value.lit, stack):
                    command.append(value)
                if value.lit in ("if", "elif") and not command:
                    condition = []
                elif value.lit == "then" and not command:
                    tool = self.probe(condition)
                    stack[-1]["guards"] = frozenset([tool] if tool else [])
                    condition = None
                elif value.lit in ("for", "[[", "case", "function") and not command:
                    mode = {"for": "for", "[[": "test", "case": "case-word", "function": "function-name"}[value.lit]
                continue
            # an operator
            if value in REDIRECTS:
                redirect = True
                continue
            if value == "(" and len(command) == 1 and command[0].lit:
                self.functions.add(command[0].lit)  # name ( ) { ... }
                stack.append({"kind": "function", "guards": frozenset(), "name": command[0].lit,
                              "shifts": 0, "body": False})
                command = []
                continue
            if value == ")" and stack[-1]["kind"] == "function" and not stack[-1]["body"]:
                continue
            if value == ")" and mode == "case-pattern":
                mode = "command"
                continue
            if command:
                self.simple(command, active, stack, captured)
            if condition is not None:
                if command:
                    condition.append(command)
                if value in ("&&", "||", "|", "|&"):
                    condition.append(None)  # a condition of several commands guards nothing
            tool = self.probe([command])
            if value == "&&" and tool:
                after_guard.add(tool)
            elif value not in ("&&", "|"):
                after_guard = set()
            command = []
            if value == "(":
                stack.append({"kind": "block", "guards": frozenset()})
            elif value == ")":
                self.close(stack)
            elif value == ";;":
                mode = "case-pattern"

    def keyword(self, word, stack):
        """Takes a reserved word at the start of a command; False when the word is not one."""
        if word == "if":
            stack.append({"kind": "if", "guards": frozenset()})
        elif word in ("elif", "else"):
            stack[-1]["guards"] = frozenset()
        elif word in ("while", "until", "for") or (word == "{" and stack[-1].get("body", True)):
            stack.append({"kind": "block", "guards": frozenset()})
        elif word == "{":
            stack[-1]["body"] = True
        elif word == "case":
            stack.append({"kind": "case", "guards": frozenset()})
        elif word in ("fi", "done", "}", "esac"):
            self.close(stack)
        elif word not in ("then", "do", "!", "time", "function", "[["):
            return False
        return True

    @staticmethod
    def skip_word(word, mode, stack):
        """A word of `for NAME in WORDS`, of [[ ... ]] or of a case's patterns: no command; returns the
        mode after it."""
        if mode == "for" and word == "do":
            return "command"
        if mode == "test" and word == "]]":
            return "command"
        if mode == "case-word" and word == "in":
            return "case-pattern"
        if mode == "case-pattern" and word == "esac":
            stack.pop()
            return "command"
        return mode

    @staticmethod
    def close(stack):
        if len(stack) > 1:
            stack.pop()

    @staticmethod
    def probe(commands):
        """X when the commands are exactly `command -v X` (with redirections)."""
        if not commands or len(commands) != 1 or not commands[0]:
            return None
        words = [w.lit for w in commands[0]]
        if len(words) == 3 and words[0] == "command" and words[1] in ("-v", "-V") and words[2]:
            return words[2]
        return None

    @staticmethod
    def function_frame(stack):
        for frame in reversed(stack):
            if frame["kind"] == "function":
                return frame
        return None

    def simple(self, words, guards, stack, captured):
        for w in words:
            for match in TOOL_OPTION.finditer(w.raw):
                self.use(match.group(1), w.line, guards)
            match = COMPILER_VARIABLE.match(w.raw)
            if match:
                self.use(match.group(1), w.line, guards)
        i = 0
        while i < len(words) and re.match(r"^[A-Za-z_]\w*\+?=", words[i].raw):
            i += 1
        self.call(words[i:], guards, stack, captured)

    def call(self, words, guards, stack, captured=False):
        """The command of words (a simple command less its assignments and redirections); captured
        when its output is taken, as in $(...)."""
        if not words:
            return
        first = words[0]
        frame = self.function_frame(stack)
        if frame is not None:
            if first.lit == "shift":
                frame["shifts"] += int(words[1].lit) if len(words) > 1 and (words[1].lit or "").isdigit() else 1
            if first.raw in ('"$@"', "$@") and frame["name"] not in self.runners:
                self.runners[frame["name"]] = frame["shifts"]
        name = first.lit
        if first.raw in ("$SUDO", '"$SUDO"'):
            name = "sudo"  # sudo, or nothing when root (scripts/deps.sh)
        if name is None:
            return
        if name == "command" and len(words) > 1 and words[1].lit in ("-v", "-V"):
            # Asking whether a tool is there is no call of it, unless the answer is used as its path.
            for w in words[2:] if captured else []:
                if w.lit and NAME.match(w.lit):
                    self.use(w.lit, w.line, guards)
            return
        if name in self.runners:
            self.call(words[1 + self.runners[name]:], guards, stack)
            return
        if name in self.functions:
            return
        if name in ("bash", "sh") and len(words) > 2 and words[1].lit == "-c" and words[2].lit is not None:
            self.parse(Lexer(words[2].lit, words[2].line).run(), guards)
        if name == "trap" and len(words) > 1 and words[1].lit is not None:
            self.parse(Lexer(words[1].lit, words[1].line).run(), guards)
        if name in WRAPPERS:
            if name not in BUILTINS and name not in ("exec", "command", "time") and name == first.lit:
                self.use(name, first.line, guards)
            rest, plain = words[1:], WRAPPERS[name]
            while rest and (rest[0].raw.startswith("-") or (name == "env" and "=" in rest[0].raw)):
                rest = rest[1:]
            self.call(rest[plain:], guards, stack)
            return
        if name in BUILTINS:
            return
        if "/" in name:
            if name.startswith("/"):
                self.use(name, first.line, guards)
            return  # a file of the repository
        self.use(name, first.line, guards)


# ---- finding the calls in Python ---------------------------------------------------------------------

def python_uses(text):
    """[(line, program)] of subprocess.run(["prog", ...]), x.run("prog", ...), shutil.which("prog")
    and the like, when the program is written out."""
    uses = []
    for node in ast.walk(ast.parse(text)):
        if not isinstance(node, ast.Call) or not node.args:
            continue
        callee = node.func.attr if isinstance(node.func, ast.Attribute) else getattr(node.func, "id", "")
        if callee not in ("run", "Popen", "call", "check_call", "check_output", "which", "execvp", "execlp"):
            continue
        first = node.args[0]
        if isinstance(first, (ast.List, ast.Tuple)) and first.elts:
            first = first.elts[0]
        if isinstance(first, ast.Constant) and isinstance(first.value, str) and first.value.split():
            program = first.value.split()[0]
            if "/" not in program or program.startswith("/"):
                uses.append((node.lineno, program))
    return uses


# ---- which packages are the set-up's ------------------------------------------------------------------

def named_packages(root):
    """Every package named in scripts/packages.sh (its *_PACKAGES arrays and *_PACKAGE variables)."""
    listing = r'''source "$1" >/dev/null || exit 1
for v in $(compgen -A variable | grep -E '_PACKAGES?$'); do eval 'printf "%s\n" "${'"$v"'[@]}"'; done'''
    out = subprocess.run(["bash", "-c", listing, "bash", os.path.join(root, "scripts", "packages.sh")],
                         capture_output=True, text=True, check=True).stdout
    return {p for p in out.split() if p}


def installed_packages():
    """name -> (in every Debian system, [[alternatives] of Depends and Pre-Depends], [provides]) of the
    installed packages."""
    form = "${Package}\t${db:Status-Abbrev}\t${Essential}${Priority}\t${Provides}\t${Depends}, ${Pre-Depends}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f", form], capture_output=True, text=True, check=True).stdout
    names = lambda field: [re.sub(r"[:\s(].*", "", alt.strip()) for alt in field.split("|") if alt.strip()]
    packages = {}
    for row in out.splitlines():
        name, status, base, provides, depends = row.split("\t")
        if status.startswith("ii"):
            packages[name] = (base.startswith("yes") or base == "required",
                              [names(g) for g in depends.split(",") if g.strip()],
                              [p for g in provides.split(",") for p in names(g)])
    return packages


def closure(start, packages):
    providers = {}
    for name, (_, _, provides) in packages.items():
        for p in provides:
            providers.setdefault(p, []).append(name)
    seen, todo = set(), [p for p in start if p in packages or p in providers]
    while todo:
        p = todo.pop()
        for real in ([p] if p in packages else []) + providers.get(p, []):
            if real not in seen:
                seen.add(real)
                todo.extend(alt for group in packages[real][1] for alt in group)
    return seen


def owners(paths):
    """path -> [packages] as dpkg knows them."""
    if not paths:
        return {}
    out = subprocess.run(["dpkg-query", "-S", *sorted(paths)], capture_output=True, text=True).stdout
    found = {}
    for row in out.splitlines():
        if row.startswith("diversion ") or ": " not in row:
            continue
        names, path = row.rsplit(": ", 1)
        found.setdefault(path, []).extend(n.strip().split(":")[0] for n in names.split(","))
    return found


def spellings(path):
    """The path and its other spelling across the merged /usr (/bin/x is /usr/bin/x)."""
    for a, b in (("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/"), ("/usr/lib/", "/lib/")):
        if path.startswith(a):
            return [path, b + path[len(a):]]
        if path.startswith(b):
            return [path, a + path[len(b):]]
    return [path]


def chain(path):
    """The path, each link it goes through (alternatives), and the file it ends at."""
    out = [path]
    for _ in range(20):
        if not os.path.islink(out[-1]):
            break
        out.append(os.path.normpath(os.path.join(os.path.dirname(out[-1]), os.readlink(out[-1]))))
    out.append(os.path.realpath(path))
    return [s for p in out for s in spellings(p)]


def verdicts(commands, allowed):
    """command -> None when a package of the set-up provides it, else why not."""
    located = {}
    for command in commands:
        paths = [command] if command.startswith("/") else [os.path.join(d, command) for d in COMMAND_DIRS]
        located[command] = [p for p in paths if os.path.lexists(p)]
    known = owners({q for paths in located.values() for p in paths for q in chain(p)})
    result = {}
    for command, paths in located.items():
        if not paths:
            result[command] = "not installed here, and no package named in scripts/packages.sh provides it"
            continue
        packages = sorted({o for p in paths for q in chain(p) for o in known.get(q, [])})
        if set(packages) & allowed:
            result[command] = None
        elif packages:
            result[command] = (f"comes from {', '.join(packages)}, which scripts/packages.sh does not name "
                               "(nor anything it names depends on)")
        else:
            result[command] = f"{paths[0]} belongs to no Debian package (installed by hand)"
    return result


# ---- the check -----------------------------------------------------------------------------------------

def scripts_of(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")) and d != "node_modules")
        for f in sorted(files):
            if f.endswith((".sh", ".py")):
                yield os.path.join(folder, f)


def uses_of(root):
    """[(file, line, command)] of every script under root."""
    texts = {}
    for path in scripts_of(root):
        with open(path, encoding="utf-8") as f:
            texts[os.path.relpath(path, root)] = f.read()
    runners, functions, shell = {}, set(), {}
    for _ in range(2):  # the second pass knows every runner function, wherever it is defined
        for rel, text in texts.items():
            if rel.endswith(".sh"):
                shell[rel] = Script(rel, text, runners)
                functions |= shell[rel].functions
    uses = set()
    for rel, text in texts.items():
        if rel.endswith(".sh"):
            uses |= {(rel, line, c) for line, c in shell[rel].uses if c not in functions}
        else:
            uses |= {(rel, line, c) for line, c in python_uses(text)}
    return sorted(uses)


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    uses = uses_of(root)
    packages = installed_packages()
    base = BASE_PACKAGES | {name for name, (everywhere, _, _) in packages.items() if everywhere}
    allowed = closure(named_packages(root) | base, packages)
    why = verdicts({c for _, _, c in uses}, allowed)
    faults = [(f, line, c) for f, line, c in uses if why[c]]
    for f, line, c in sorted(faults):
        print(f"{f}:{line}: {c}: {why[c]}")
    if faults:
        print(f"{len(faults)} calls of commands the set-up does not install")
        return 1
    print(f"{len({c for _, _, c in uses})} commands called by {len({f for f, _, _ in uses})} scripts, "
          "each from the set-up's packages or the base system")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
