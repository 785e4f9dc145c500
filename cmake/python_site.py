"""Prints the folder into which `cmake --install` puts the Python package for
the install prefix given: the first of the interpreter's own package folders
(site packages, then the user's) that lies in that prefix's lib/ folders, so
that this interpreter imports the package with nothing set; otherwise the
folder that the interpreter's prefix scheme names for that prefix.

    python3 python_site.py PREFIX
"""
import os
import site
import sys
import sysconfig


def searched_folders():
    folders = list(site.getsitepackages()) if hasattr(site, "getsitepackages") else []
    if site.ENABLE_USER_SITE is not False and hasattr(site, "getusersitepackages"):
        folders.append(site.getusersitepackages())
    return [os.path.normpath(folder) for folder in folders]


def main():
    prefix = os.path.normpath(os.path.abspath(sys.argv[1]))
    for folder in searched_folders():
        if os.path.relpath(folder, prefix).split(os.sep)[0] in ("lib", "lib64"):
            print(folder)
            return 0
    scheme = "posix_prefix" if "posix_prefix" in sysconfig.get_scheme_names() else None
    print(os.path.normpath(sysconfig.get_path("purelib", scheme, vars={"base": prefix, "platbase": prefix})))
    return 0


if __name__ == "__main__":
    sys.exit(main())
