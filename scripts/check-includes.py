#!/usr/bin/env python3
"""Fails on an include that reaches into a layer its library may not use.

Every header is included by its path below src/ ("store/RecordSet.h"). Each
file belongs to the library or program whose CMakeLists names it (a header
to the one that names its .cpp, a header on its own to the folder's first
library). An include from one library into another is an arrow; every arrow
must be on the list below, and each library must link exactly the Tavrel
libraries its arrows reach: no more, no fewer.
"""
import os
import re
import sys

# Who may include whom. Lower layers never reach up: the store and the
# office never show a widget, the shell never names a subsystem, and only
# the program's wiring (app) knows every subsystem. The screens of one
# company reach the company screen through shell/CurrentCompany, never by
# including it.
ALLOWED = {
    "tavrel_store": set(),
    "tavrel_xlscells_format": set(),
    "tavrel_office": {"tavrel_store", "tavrel_xlscells_format"},
    "tavrel_reports": {"tavrel_store", "tavrel_office"},
    "tavrel_shell": {"tavrel_store", "tavrel_office", "tavrel_reports"},
    "tavrel_companies": {"tavrel_shell", "tavrel_store", "tavrel_office"},
    "tavrel_activities": {"tavrel_shell", "tavrel_store", "tavrel_office"},
    "tavrel_compose": {"tavrel_shell", "tavrel_store", "tavrel_office"},
    "tavrel_contacts": {"tavrel_compose", "tavrel_reports", "tavrel_shell",
                        "tavrel_store", "tavrel_office"},
    "tavrel_projects": {"tavrel_shell", "tavrel_store", "tavrel_office"},
    "tavrel_reportscreens": {"tavrel_reports", "tavrel_shell", "tavrel_store",
                             "tavrel_office"},
    "tavrel_competition": {"tavrel_reports", "tavrel_shell", "tavrel_store",
                           "tavrel_office"},
    "tavrel_prices": {"tavrel_reports", "tavrel_shell", "tavrel_store",
                      "tavrel_office"},
    "tavrel_maintenance": {"tavrel_shell", "tavrel_store"},
    "tavrel_attachments": {"tavrel_shell", "tavrel_store"},
    "tavrel_outlook": {"tavrel_shell", "tavrel_office", "tavrel_store"},
    "tavrel_subsystems": {"tavrel_shell", "tavrel_companies", "tavrel_contacts", "tavrel_activities",
                          "tavrel_projects", "tavrel_compose", "tavrel_reportscreens",
                          "tavrel_competition", "tavrel_prices", "tavrel_maintenance", "tavrel_attachments", "tavrel_outlook",
                          "tavrel_store",
                          "tavrel_office"},
}
# Programs are checked like libraries.
ALLOWED["tavrel"] = {"tavrel_subsystems", "tavrel_shell", "tavrel_store"}
ALLOWED["tavrel-admin"] = {"tavrel_store"}
ALLOWED["tavrel-datafiles"] = {"tavrel_office", "tavrel_store"}
ALLOWED["tavrel-manual"] = set()
ALLOWED["tavrel-xls-cells"] = {"tavrel_xlscells_format"}

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TARGET = re.compile(r"add_(?:library|executable)\(\s*([\w-]+)([^)]*)\)", re.S)
LINKS = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", re.S)


def read_targets():
    owner = {}
    first_in_folder = {}
    links = {}
    for folder in sorted(os.listdir(ROOT)):
        cmake = os.path.join(ROOT, folder, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        text = re.sub(r"#.*", "", open(cmake, encoding="utf-8").read())
        for name, body in TARGET.findall(text):
            first_in_folder.setdefault(folder, name)
            for word in body.split():
                if word.endswith((".cpp", ".h")):
                    owner[f"{folder}/{word}"] = name
        for name, body in LINKS.findall(text):
            links.setdefault(name, set()).update(w for w in body.split() if w.startswith("tavrel_"))
    return owner, first_in_folder, links


def owner_of(path, owner, first_in_folder):
    if path in owner:
        return owner[path]
    stem, _ = os.path.splitext(path)
    if stem + ".cpp" in owner:
        return owner[stem + ".cpp"]
    return first_in_folder.get(path.split("/")[0])


def main():
    owner, first_in_folder, links = read_targets()
    faults = []
    used = {}
    for folder, _, files in os.walk(ROOT):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.relpath(os.path.join(folder, name), ROOT)
            source = owner_of(path, owner, first_in_folder)
            if source is None:
                faults.append(f"{path}: belongs to no library or program")
                continue
            for included in INCLUDE.findall(open(os.path.join(folder, name), encoding="utf-8").read()):
                if included.startswith("ui_"):
                    continue
                if "/" not in included:
                    faults.append(f'{path}: include "{included}" by its path below src/')
                    continue
                if not os.path.isfile(os.path.join(ROOT, included)):
                    faults.append(f'{path}: "{included}" is not a header below src/')
                    continue
                target = owner_of(included, owner, first_in_folder)
                if target == source:
                    continue
                used.setdefault(source, set()).add(target)
                if target not in ALLOWED.get(source, set()):
                    faults.append(f'{path}: {source} may not include {target} ("{included}")')
    for source, targets in sorted(used.items()):
        declared = links.get(source, set())
        for target in sorted(targets - declared):
            faults.append(f"{source} includes {target} but does not link it")
    for source, declared in sorted(links.items()):
        for target in sorted(declared - used.get(source, set())):
            faults.append(f"{source} links {target} but includes nothing of it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
