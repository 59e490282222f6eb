#!/usr/bin/python3
"""Checks that every function an installed header declares out of line, and
every variable it declares without defining it, is exported by the installed
libraries, so that a consumer who compiles against a header also links.

Usage: CheckExports.py CLANG INCLUDE_DIR SCRATCH_DIR LIBRARY...
                       [--users BINARY...] [-- FLAG...]

The declarations come from clang's JSON dump of one unit that includes every
header below INCLUDE_DIR. The headers those headers include with angle
brackets (the standard library, Boost, nlohmann) go into a precompiled header
first: the dump leaves out what a precompiled header holds, so it shows the
installed headers alone and stays small. A declaration counts when the
consumer's compiler cannot make it itself: not a template or part of one, not
inline, constexpr, defined in the header, defaulted, deleted, pure or
implicit, and not of internal linkage. Its mangled name must then be among
the dynamic symbols the libraries define (nm -D --defined-only).

The other way round, the platform layer (namespace platform) exports a
function only when an installed header declares it or when another of the
installed files calls it: the libraries themselves and each BINARY (what nm
-D --undefined-only lists). Anything else it exports is a fault too.

Prints each fault with its header or library and exits 1 when there is one;
exits 2 when the tools fail.
"""

import json
import os
import re
import subprocess
import sys

FUNCTION_KINDS = {
    "FunctionDecl",
    "CXXMethodDecl",
    "CXXConstructorDecl",
    "CXXDestructorDecl",
    "CXXConversionDecl",
}
# Nothing below these is code of its own: templates are made by the
# consumer's compiler, and statements hold only local declarations.
TEMPLATE_KINDS = {
    "ClassTemplateDecl",
    "ClassTemplatePartialSpecializationDecl",
    "FunctionTemplateDecl",
    "VarTemplateDecl",
    "TypeAliasTemplateDecl",
}


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        sys.stderr.write("%s failed:\n%s%s" % (" ".join(command), result.stdout, result.stderr))
        sys.exit(2)
    return result.stdout


def demangle(names):
    if not names:
        return []
    return run(["c++filt"], input="\n".join(names) + "\n").splitlines()


def installed_headers(include_dir):
    headers = []
    for folder, _, files in os.walk(include_dir):
        for name in files:
            if name.endswith(".h"):
                headers.append(os.path.relpath(os.path.join(folder, name), include_dir))
    return sorted(headers)


def system_includes(include_dir, headers):
    """The angle-bracket include lines of the installed headers, except those
    that name an installed header: that one must stay out of the precompiled
    header, or its declarations would be missing from the dump."""
    lines = set()
    for header in headers:
        with open(os.path.join(include_dir, header), encoding="utf-8") as text:
            for line in text:
                stripped = line.strip()
                if not stripped.startswith("#include <"):
                    continue
                name = stripped[len("#include <"):].split(">", 1)[0]
                if not os.path.isfile(os.path.join(include_dir, name)):
                    lines.add(stripped)
    return sorted(lines)


class Collector:
    """Walks the dump in the order clang wrote it. A location names its file
    only when it differs from the one written before, so the walk carries the
    last file along every location it passes."""

    def __init__(self, include_dir):
        self.include_dir = os.path.realpath(include_dir) + os.sep
        self.file = ""
        # mangled name -> [header, qualified description, needs a symbol]
        self.found = {}

    def _bare(self, loc):
        if "file" in loc:
            self.file = loc["file"]

    def _location(self, loc):
        """Follows a location and gives the file of its expansion."""
        if not loc:
            return self.file
        if "spellingLoc" in loc:
            self._bare(loc["spellingLoc"])
            self._bare(loc["expansionLoc"])
        else:
            self._bare(loc)
        return self.file

    def _installed(self, path):
        return path and os.path.realpath(path).startswith(self.include_dir)

    def walk(self, node, counted=True, abstract=False):
        """counted: declarations here are code the libraries must provide
        (false inside templates, bodies and unnamed namespaces); abstract:
        the node is a member of an abstract class."""
        kind = node.get("kind", "")
        file = self._location(node.get("loc"))
        if "range" in node:
            self._location(node["range"].get("begin"))
            self._location(node["range"].get("end"))
        if kind in TEMPLATE_KINDS:
            counted = False
        if kind == "NamespaceDecl" and "name" not in node:
            counted = False
        if counted and "mangledName" in node and self._installed(file):
            if kind in FUNCTION_KINDS:
                self._function(node, file, abstract)
            elif kind == "VarDecl":
                self._variable(node, file)
        inner_counted = counted and (kind in ("TranslationUnitDecl", "NamespaceDecl",
                                              "LinkageSpecDecl", "CXXRecordDecl",
                                              "ClassTemplateSpecializationDecl", "FriendDecl"))
        members_abstract = node.get("definitionData", {}).get("isAbstract", False)
        for child in node.get("inner", ()):
            self.walk(child, inner_counted, members_abstract)

    def _note(self, node, file, needs_symbol, name=None):
        name = name or node["mangledName"]
        entry = self.found.setdefault(name, [file, node.get("name", ""), True])
        # Defined or inline anywhere: the consumer's compiler makes it.
        entry[2] = entry[2] and needs_symbol

    def _function(self, node, file, abstract):
        kind = node["kind"]
        name = node["mangledName"]
        if kind == "CXXConstructorDecl" and abstract:
            # An abstract class is only ever built as the base of another, so
            # a consumer calls its base-object constructor (C2), never the
            # complete-object one (C1), which clang does not even emit.
            name = re.sub(r"C1(?=[EB])", "C2", name, count=1)
        made_by_compiler = (
            node.get("inline") or node.get("constexpr") or node.get("isImplicit") or
            node.get("pure") or node.get("explicitlyDeleted") or
            "explicitlyDefaulted" in node or
            (kind == "FunctionDecl" and node.get("storageClass") == "static") or
            any(child.get("kind") in ("CompoundStmt", "CXXTryStmt")
                for child in node.get("inner", ())))
        self._note(node, file, not made_by_compiler, name)

    def _variable(self, node, file):
        # A namespace-scope extern or a static data member, declared only.
        declared_only = (node.get("storageClass") in ("extern", "static") and
                         "init" not in node and not node.get("inline") and
                         not node.get("constexpr"))
        self._note(node, file, declared_only)


def main():
    args = sys.argv[1:]
    flags = []
    if "--" in args:
        flags = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    users = []
    if "--users" in args:
        users = args[args.index("--users") + 1:]
        args = args[:args.index("--users")]
    clang, include_dir, scratch = args[:3]
    libraries = args[3:]
    os.makedirs(scratch, exist_ok=True)
    headers = installed_headers(include_dir)

    common = [clang, "-std=c++17", "-I", include_dir] + flags
    prelude = os.path.join(scratch, "system.h")
    with open(prelude, "w", encoding="utf-8") as out:
        out.write("\n".join(system_includes(include_dir, headers)) + "\n")
    run(common + ["-x", "c++-header", prelude, "-o", prelude + ".pch"])
    unit = os.path.join(scratch, "all_headers.cpp")
    with open(unit, "w", encoding="utf-8") as out:
        out.writelines('#include "%s"\n' % header for header in headers)
    dump = run(common + ["-include-pch", prelude + ".pch", "-fsyntax-only", "-Xclang",
                         "-ast-dump=json", unit])

    collector = Collector(include_dir)
    collector.walk(json.loads(dump))
    exported = set()
    functions = {}  # exported function -> library
    for library in libraries:
        for line in run(["nm", "-D", "--defined-only", library]).splitlines():
            fields = line.split()
            name = fields[-1].split("@")[0]
            exported.add(name)
            if fields[-2] == "T":
                functions[name] = library
    called = set()
    for user in libraries + users:
        for line in run(["nm", "-D", "--undefined-only", user]).splitlines():
            called.add(line.split()[-1].split("@")[0])

    missing = sorted((os.path.relpath(entry[0], include_dir), name)
                     for name, entry in collector.found.items()
                     if entry[2] and name not in exported)
    needed = sum(1 for entry in collector.found.values() if entry[2])
    # Exported platform functions: the mangled name of anything in namespace
    # platform starts with _ZN8platform (_ZNK8platform for const members).
    # They are compared by their readable names, which are the same for the
    # several symbols of one constructor or destructor.
    platform = sorted(name for name in functions
                      if name.startswith(("_ZN8platform", "_ZNK8platform")))
    known = sorted(set(collector.found) | called)
    readable = dict(zip(platform + known, demangle(platform + known)))
    declared_or_called = {readable[name] for name in known}
    stray = sorted((os.path.basename(functions[name]), name) for name in platform
                   if readable[name] not in declared_or_called)
    faults = missing + stray
    if faults:
        names = demangle([name for _, name in faults])
        for index, ((where, _), readable) in enumerate(zip(faults, names)):
            why = "not exported" if index < len(missing) else "exported, not declared, not called"
            print("%s: %s: %s" % (where, why, readable))
    print("%d headers, %d declarations needing a symbol, %d not exported; "
          "%d platform functions exported, %d neither declared nor called" %
          (len(headers), needed, len(missing), len(platform), len(stray)))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
