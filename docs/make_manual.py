#!/usr/bin/python3
"""Makes the manual that Help opens: index.html from the README's sections for
users, index.zh_CN.html from the Chinese manual, and their style sheet.

usage: make_manual.py README CHINESE_SOURCE STYLE_SHEET OUTPUT_FOLDER
       make_manual.py --sections README   (prints the chosen headings)

The English page follows the README: the sections below are picked by the
start of their heading, so a README that loses one fails the build instead of
shipping a manual without it. Building, testing and the code's layout are for
developers and stay out.
"""

import html
import re
import shutil
import sys
from pathlib import Path

import markdown
from markdown.extensions.toc import slugify_unicode

# The README's second-level sections for users, in the manual's order.
USER_SECTIONS = [
    "Installing",
    "The command line",
    "The window",
    "What the program stores",
    "What it sends over the network",
    "Security",
    "Language files",
]
# Third-level sections inside those that are for developers.
DEVELOPER_SUBSECTIONS = ["Pictures"]

PAGES = {
    "en": {
        "file": "index.html",
        "title": "Lark Vault manual",
        "contents": "Contents",
        "other": ("index.zh_CN.html", "zh-CN", "中文版"),
    },
    "zh-CN": {
        "file": "index.zh_CN.html",
        "title": "Lark Vault 使用手册",
        "contents": "目录",
        "other": ("index.html", "en", "English"),
    },
}

FENCE = re.compile(r"^(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


class ManualError(Exception):
    pass


def split_sections(text):
    """The README as (level, heading, lines) blocks; the text before the first
    heading of level 2 or more is the block of the title (level 1)."""
    blocks = [[1, "", []]]
    in_fence = False
    for line in text.splitlines():
        if FENCE.match(line):
            in_fence = not in_fence
        match = None if in_fence else HEADING.match(line)
        if match and len(match.group(1)) >= 2:
            blocks.append([len(match.group(1)), match.group(2), [line]])
        else:
            blocks[-1][2].append(line)
    return blocks


def introduction(lines):
    """The prose under the title after its last code block: the commands above
    it build the program from a checkout, which is not the manual's business."""
    body = [line for line in lines if not line.startswith("# ")]
    last_fence_end = 0
    in_fence = False
    for index, line in enumerate(body):
        if FENCE.match(line):
            in_fence = not in_fence
            if not in_fence:
                last_fence_end = index + 1
    paragraphs = "\n".join(body[last_fence_end:]).strip().split("\n\n")
    # The paragraph right after the commands speaks of them.
    if last_fence_end and paragraphs:
        paragraphs = paragraphs[1:]
    return "\n\n".join(paragraphs)


def chosen_sections(readme_text):
    """The user sections of the README in Markdown, with their headings."""
    blocks = split_sections(readme_text)
    parts = [introduction(blocks[0][2])]
    headings = []
    for wanted in USER_SECTIONS:
        found = [i for i, b in enumerate(blocks) if b[0] == 2 and b[1].startswith(wanted)]
        if len(found) != 1:
            names = ", ".join(b[1] for b in blocks if b[0] == 2)
            raise ManualError(f'the README has {len(found)} sections whose heading starts with "{wanted}" '
                              f"(its sections: {names})")
        start = found[0]
        headings.append(blocks[start][1])
        end = start + 1
        while end < len(blocks) and blocks[end][0] > 2:
            end += 1
        for level, heading, lines in blocks[start:end]:
            if level == 3 and heading in DEVELOPER_SUBSECTIONS:
                continue
            parts.append("\n".join(lines))
    return headings, "\n\n".join(parts)


def render(source, language):
    page = PAGES[language]
    converter = markdown.Markdown(
        extensions=["fenced_code", "tables", "toc", "sane_lists"],
        # Chinese headings keep their words in the anchors instead of losing them.
        extension_configs={"toc": {"toc_depth": "2-3", "title": page["contents"], "slugify": slugify_unicode}},
        output_format="html",
    )
    body = converter.convert(source)
    other_file, other_language, other_name = page["other"]
    return f"""<!DOCTYPE html>
<html lang="{language}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{html.escape(page["title"])}</title>
<link rel="stylesheet" href="manual.css">
</head>
<body>
<header>
<p class="language"><a href="{other_file}" hreflang="{other_language}" lang="{other_language}">{other_name}</a></p>
<h1>{html.escape(page["title"])}</h1>
</header>
<nav>
{converter.toc}
</nav>
<main>
{body}
</main>
</body>
</html>
"""


def without_title(text):
    """A Markdown page without its first-level title: the page template has one."""
    return "\n".join(line for line in text.splitlines() if not line.startswith("# "))


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--sections":
        headings, _ = chosen_sections(Path(arguments[1]).read_text(encoding="utf-8"))
        print("\n".join(headings))
        return 0
    if len(arguments) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    readme, chinese, style_sheet, output = (Path(a) for a in arguments)
    output.mkdir(parents=True, exist_ok=True)
    _, english = chosen_sections(readme.read_text(encoding="utf-8"))
    (output / PAGES["en"]["file"]).write_text(render(english, "en"), encoding="utf-8")
    zh = without_title(chinese.read_text(encoding="utf-8"))
    (output / PAGES["zh-CN"]["file"]).write_text(render(zh, "zh-CN"), encoding="utf-8")
    shutil.copyfile(style_sheet, output / "manual.css")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (ManualError, OSError) as error:
        print(f"make_manual.py: {error}", file=sys.stderr)
        sys.exit(1)
