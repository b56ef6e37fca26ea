"""Checks of the Debian package that `make package` builds, on the files as the package holds them.

    /usr/bin/python3 tests/package/check_package.py CHECK BUILD_DIR VERSION APP_ID

CHECK is one of:
  lintian        lintian finds no error and no warning (a tag that is accepted for a reason goes
                 into an overrides file that the package carries, with the reason)
  desktop-entry  desktop-file-validate accepts the menu entry
  metainfo       appstreamcli validate --no-net accepts the AppStream metadata
  contents       the control fields and the files, all named by the one application id
"""

import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile


class CheckFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def run(args, check_status=True):
    done = subprocess.run(args, capture_output=True, timeout=600)
    out = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
    if check_status and done.returncode != 0:
        raise CheckFailed(f"{' '.join(args)} failed with {done.returncode}:\n{out}")
    return done.returncode, out


def find_package(build_dir, version):
    """The one sweepgraph_VERSION_ARCH.deb in the build folder."""
    found = glob.glob(os.path.join(build_dir, f"sweepgraph_{version}_*.deb"))
    check(len(found) == 1, f"expected one sweepgraph_{version}_*.deb in {build_dir}, found {found}")
    return found[0]


class Unpacked:
    """The package's files in a temporary root (dpkg-deb -x), removed again on exit."""

    def __init__(self, deb):
        self.deb = deb

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="sweepgraph-deb-")
        run(["dpkg-deb", "-x", self.deb, self.root])
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def path(self, relative):
        return os.path.join(self.root, relative)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    """The [Desktop Entry] group as a dict."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry


def check_lintian(deb, app_id):
    status, out = run(["lintian", "--fail-on", "error,warning", "--show-overrides", "--info", deb],
                      check_status=False)
    print(out.strip() or "lintian: nothing to report")
    check(status == 0, f"lintian reports errors or warnings (exit status {status})")


def check_desktop_entry(deb, app_id):
    with Unpacked(deb) as unpacked:
        path = unpacked.path(f"usr/share/applications/{app_id}.desktop")
        check(os.path.isfile(path), f"the package has no usr/share/applications/{app_id}.desktop")
        status, out = run(["desktop-file-validate", path], check_status=False)
        print(out.strip() or f"desktop-file-validate: {app_id}.desktop is valid")
        # It prints hints as well as errors; only a clean result counts.
        check(status == 0 and not out.strip(), "desktop-file-validate does not accept the menu entry")


def check_metainfo(deb, app_id):
    with Unpacked(deb) as unpacked:
        path = unpacked.path(f"usr/share/metainfo/{app_id}.metainfo.xml")
        check(os.path.isfile(path), f"the package has no usr/share/metainfo/{app_id}.metainfo.xml")
        status, out = run(["appstreamcli", "validate", "--no-net", "--pedantic", "--no-color", path],
                          check_status=False)
        print(out.strip())
        check(status == 0, "appstreamcli does not accept the metainfo")
        issues = [line for line in out.splitlines() if re.match(r"^[EWI]: ", line)]
        check(not issues, f"appstreamcli has remarks: {issues}")


def check_contents(deb, app_id, version, source_dir):
    fields = {}
    for name in ("Package", "Version", "Maintainer", "Depends", "Description", "Section", "Installed-Size"):
        _, value = run(["dpkg-deb", "--field", deb, name])
        fields[name] = value.strip()
    check(fields["Package"] == "sweepgraph", f"the package is named {fields['Package']!r}")
    check(fields["Version"] == version, f"the package's version is {fields['Version']!r}, the project's {version!r}")
    check(re.fullmatch(r"[^<>]+ <[^@\s]+@[^@\s]+\.[^@\s]+>", fields["Maintainer"]),
          f"the maintainer {fields['Maintainer']!r} is not 'name <address>'")
    # dpkg-shlibdeps found what the program links, with versions.
    for library in ("libqt6widgets6", "libpulse0", "libc6", "libstdc++6"):
        check(re.search(rf"(^|, ){re.escape(library)} \(>= [^)]+\)", fields["Depends"]),
              f"Depends lacks a versioned {library}: {fields['Depends']!r}")
    # Qt's Wayland platform plugin is loaded at run time, so dpkg-shlibdeps cannot find it.
    check(re.search(r"(^|, )qt6-wayland(,|$| )", fields["Depends"]), f"Depends lacks qt6-wayland: {fields['Depends']!r}")
    summary, _, extended = fields["Description"].partition("\n")
    check(summary and extended.strip(), f"the description lacks a summary or a long text: {fields['Description']!r}")

    with Unpacked(deb) as unpacked:
        program = unpacked.path("usr/bin/sweepgraph")
        check(os.path.isfile(program) and os.access(program, os.X_OK), "usr/bin/sweepgraph is missing or not executable")
        for resource in sorted(os.listdir(os.path.join(source_dir, "resources"))):
            check(os.path.isfile(unpacked.path(f"usr/share/sweepgraph/{resource}")),
                  f"the resource {resource} is not in usr/share/sweepgraph")

        entry = desktop_entry(unpacked.path(f"usr/share/applications/{app_id}.desktop"))
        check(entry.get("Icon") == app_id, f"the menu entry's icon is {entry.get('Icon')!r}, not {app_id!r}")
        check(entry.get("Exec", "").split()[0] == "sweepgraph", f"the menu entry runs {entry.get('Exec')!r}")

        with open(unpacked.path(f"usr/share/metainfo/{app_id}.metainfo.xml"), encoding="utf-8") as f:
            metainfo = f.read()
        check(f"<id>{app_id}</id>" in metainfo, f"the metainfo's id is not {app_id}")
        check(f'<launchable type="desktop-id">{app_id}.desktop</launchable>' in metainfo,
              "the metainfo does not launch the menu entry")
        check(f'<release version="{version}"' in metainfo, f"the metainfo names no release {version}")

        hicolor = unpacked.path("usr/share/icons/hicolor")
        sizes = sorted((d for d in os.listdir(hicolor) if d != "scalable"), key=lambda d: int(d.split("x")[0]))
        check(len(sizes) >= 4, f"only these icon sizes are installed: {sizes}")
        for size in sizes:
            icon = os.path.join(hicolor, size, "apps", f"{app_id}.png")
            check(os.path.isfile(icon), f"no {size}/apps/{app_id}.png")
            width, height = png_size(icon)
            check(f"{width}x{height}" == size, f"the icon in {size} is {width}x{height}")
        check(os.path.isfile(os.path.join(hicolor, "scalable", "apps", f"{app_id}.svg")), "no scalable icon")

        with gzip.open(unpacked.path("usr/share/man/man1/sweepgraph.1.gz"), "rt", encoding="utf-8") as f:
            page = f.read()
        check(page.startswith(".TH SWEEPGRAPH 1") and f"Sweepgraph {version}" in page,
              "the manual page does not start with its title line for this version")
        for option in ("--resources", "--help", "--version"):
            check(option.replace("-", r"\-") in page, f"the manual page does not describe {option}")

        for doc in ("copyright", "changelog.gz"):
            check(os.path.isfile(unpacked.path(f"usr/share/doc/sweepgraph/{doc}")), f"usr/share/doc/sweepgraph/{doc} is missing")
        print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes, Installed-Size {fields['Installed-Size']} KiB, "
              f"icons {', '.join(sizes)} and scalable, Depends: {fields['Depends']}")


def main():
    what, build_dir, version, app_id = sys.argv[1:5]
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    deb = find_package(build_dir, version)
    try:
        if what == "lintian":
            check_lintian(deb, app_id)
        elif what == "desktop-entry":
            check_desktop_entry(deb, app_id)
        elif what == "metainfo":
            check_metainfo(deb, app_id)
        elif what == "contents":
            check_contents(deb, app_id, version, source_dir)
        else:
            raise CheckFailed(f"no check named {what!r}")
    except CheckFailed as error:
        print(f"FAIL: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
