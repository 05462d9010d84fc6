"""The browser side of the page's test: headless Chromium run on a page, and the document it gives
back, parsed into elements with the standard library alone."""

import subprocess
import sys
from html.parser import HTMLParser

# Generous enough for a large page on a busy machine; the test measures no time.
BROWSER_SECONDS = 180
VOID_ELEMENTS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                 "source", "track", "wbr"}


class Element:
    def __init__(self, tag, attributes, parent):
        self.tag = tag
        self.attributes = dict(attributes)
        self.parent = parent
        self.children = []  # elements and strings

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def elements(self):
        for child in self.children:
            if isinstance(child, Element):
                yield child
                yield from child.elements()

    def find_all(self, tag=None, class_name=None):
        return [e for e in self.elements()
                if (tag is None or e.tag == tag)
                and (class_name is None or class_name in e.attributes.get("class", "").split())]

    def by_id(self, element_id):
        found = [e for e in self.elements() if e.attributes.get("id") == element_id]
        if len(found) != 1:
            raise Failure(f"{len(found)} elements with the id '{element_id}'")
        return found[0]

    def child_elements(self, tag):
        return [c for c in self.children if isinstance(c, Element) and c.tag == tag]


class DocumentBuilder(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", {}, None)
        self.current = self.root

    def handle_starttag(self, tag, attributes):
        element = Element(tag, attributes, self.current)
        self.current.children.append(element)
        if tag not in VOID_ELEMENTS:
            self.current = element

    def handle_startendtag(self, tag, attributes):
        self.current.children.append(Element(tag, attributes, self.current))

    def handle_endtag(self, tag):
        element = self.current
        while element is not self.root and element.tag != tag:
            element = element.parent
        if element is not self.root:
            self.current = element.parent

    def handle_data(self, data):
        self.current.children.append(data)


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_equal(actual, expected, what):
    expect(actual == expected, f"{what}: {actual!r}, expected {expected!r}")


def run_browser(chromium, profile, arguments):
    command = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--no-default-browser-check", f"--user-data-dir={profile}"] + arguments
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=BROWSER_SECONDS)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
        raise Failure(f"chromium ended with status {result.returncode}: {' '.join(command)}")
    return result.stdout


def parse(dom):
    """The document of Chromium's --dump-dom output."""
    builder = DocumentBuilder()
    builder.feed(dom.decode("utf-8"))
    builder.close()
    return builder.root
