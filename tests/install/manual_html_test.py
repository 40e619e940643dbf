#!/usr/bin/python3
"""Checks the manual that Help opens, as built: both pages there, each with its
title, a table of contents whose links lead to the page's headings, a link to
the other language and the style sheet; the English page with every section the
README gives users and none for developers, the Chinese page with Chinese
headings on the same topics; and larkvault --help (and so its manual page)
naming the manual.

usage: manual_html_test.py MANUAL_FOLDER README MAKE_MANUAL LARKVAULT MAN_PAGE INSTALLED_MANUAL
"""

import os
import re
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path

# The README's sections for developers, which the manual leaves out.
DEVELOPER_HEADINGS = ["Benchmarks", "Layout", "Pictures"]
# The topics of the Chinese page, by the start of their headings.
CHINESE_TOPICS = ["安装", "添加文件", "加密与解密", "规则", "设置", "文件存放", "网络", "安全", "命令行"]
CJK = re.compile(r"[\u4e00-\u9fff]")


class Page(HTMLParser):
    """What the checks look at in a page: title, headings, ids, links, the toc."""

    def __init__(self, text):
        super().__init__()
        self.title = ""
        self.headings = []  # (tag, text)
        self.ids = set()
        self.links = []  # (href, inside the table of contents)
        self.styles = []
        self.has_toc = False
        self._open = []
        self._toc_depth = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "id" in attributes:
            self.ids.add(attributes["id"])
        if tag == "div" and "toc" in (attributes.get("class") or "").split():
            self.has_toc = True
            self._toc_depth = 0
        if self._toc_depth is not None and tag == "div":
            self._toc_depth += 1
        if tag == "a" and "href" in attributes:
            self.links.append((attributes["href"], self._toc_depth is not None))
        if tag == "link" and attributes.get("rel") == "stylesheet":
            self.styles.append(attributes.get("href"))
        if tag in ("title", "h1", "h2", "h3"):
            self._open.append([tag, ""])

    def handle_endtag(self, tag):
        if self._toc_depth is not None and tag == "div":
            self._toc_depth -= 1
            if self._toc_depth == 0:
                self._toc_depth = None
        if self._open and self._open[-1][0] == tag:
            name, text = self._open.pop()
            if name == "title":
                self.title = text.strip()
            else:
                self.headings.append((name, text.strip()))

    def handle_data(self, data):
        if self._open:
            self._open[-1][1] += data

    def h2(self):
        return [text for tag, text in self.headings if tag == "h2"]


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_page(folder, name, other, title_part):
    path = folder / name
    if not path.is_file() or path.stat().st_size == 0:
        failures.append(f"{path}: missing or empty")
        return None
    page = Page(path.read_text(encoding="utf-8"))
    check(title_part in page.title, f"{name}: title {page.title!r} lacks {title_part!r}")
    check(("h1", page.title) in page.headings, f"{name}: no h1 heading {page.title!r}")
    check(page.has_toc, f"{name}: no table of contents")
    toc_targets = [href[1:] for href, in_toc in page.links if in_toc and href.startswith("#")]
    check(len(toc_targets) >= len(page.h2()), f"{name}: the table of contents misses headings")
    for target in toc_targets:
        check(target in page.ids, f"{name}: the contents link to #{target}, which the page lacks")
    check(any(href == other for href, _ in page.links), f"{name}: no link to {other}")
    for style in page.styles:
        check((folder / style).is_file(), f"{name}: its style sheet {style} is missing")
    check(page.styles, f"{name}: no style sheet")
    return page


def main(arguments):
    if len(arguments) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    folder, readme, make_manual, larkvault, man_page, installed_manual = arguments
    folder = Path(folder)

    english = check_page(folder, "index.html", "index.zh_CN.html", "Lark Vault")
    chinese = check_page(folder, "index.zh_CN.html", "index.html", "使用手册")

    chosen = subprocess.run([sys.executable, make_manual, "--sections", readme], check=True,
                            capture_output=True, text=True).stdout.splitlines()
    check(any(h.startswith("Security") for h in chosen) and any(h.startswith("Installing") for h in chosen),
          f"the chosen sections lack the ones users need most: {chosen}")
    if english:
        for heading in chosen:
            check(heading in english.h2(), f"index.html: no section {heading!r} (it has {english.h2()})")
        headings = [text for _, text in english.headings]
        for heading in DEVELOPER_HEADINGS:
            check(heading not in headings, f"index.html: holds the developers' section {heading!r}")
    if chinese:
        check(chinese.h2(), "index.zh_CN.html: no sections")
        for heading in chinese.h2():
            check(CJK.search(heading), f"index.zh_CN.html: heading {heading!r} is not Chinese")
        for topic in CHINESE_TOPICS:
            check(any(h.startswith(topic) for h in chinese.h2()), f"index.zh_CN.html: no section on {topic}")

    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    help_text = subprocess.run([larkvault, "--help"], check=True, capture_output=True, text=True,
                               env=environment).stdout
    last_line = help_text.rstrip("\n").splitlines()[-1]
    prefix = "The manual: "
    check(last_line.startswith(prefix), f"larkvault --help does not end naming the manual: {last_line!r}")
    named = Path(last_line[len(prefix):])
    check(named.is_file() and named.samefile(folder / "index.html"),
          f"larkvault --help names {named}, not the built {folder / 'index.html'}")
    page_text = Path(man_page).read_text(encoding="utf-8").replace("\\-", "-")
    check(installed_manual in page_text, f"{man_page} does not name the installed manual {installed_manual}")

    for failure in failures:
        print(f"FAIL {failure}")
    if not failures:
        print(f"ok   the manual in {folder}, and larkvault --help names it")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
