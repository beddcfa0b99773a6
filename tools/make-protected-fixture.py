#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a password-protected office fixture from a flat ODF source:
#   tools/make-protected-fixture.py doc|docx|odt SOURCE.fodt TARGET PASSWORD
#   tools/make-protected-fixture.py presentation|pptx SOURCE.fodp TARGET PASSWORD
# The committed fixtures (password "secret"):
#   tests/fixtures/office/word-protected.doc, .docx, .odt from word-sections.fodt
#   tests/fixtures/office/slides-protected.ppt (kind presentation) and
#   slides-protected.pptx from slides1.fodp
# The office's command line cannot store with a password, so this drives a private
# LibreOffice instance over UNO (Debian package python3-uno; run with Debian's python3).
# LibreOffice stores no password in .ppt (or .pptx) files, so a protected
# presentation is an encrypted OpenDocument presentation under a .ppt name: the
# converter must refuse it with a clear error instead of waiting for a password
# nobody can type.
import os, shutil, subprocess, sys, tempfile, time
import uno
from com.sun.star.beans import NamedValue, PropertyValue

# The office filter each kind is stored with.
FILTERS = {
    "doc": "MS Word 97",
    "docx": "MS Word 2007 XML",
    "odt": "writer8",
    "presentation": "impress8",
    "pptx": "Impress MS PowerPoint 2007 XML",
}
# The OOXML filters ignore a plain password; they encrypt with these.
OOXML = {"docx", "pptx"}


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def named(name, value):
    n = NamedValue()
    n.Name, n.Value = name, value
    return n


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in FILTERS:
        sys.exit("usage: make-protected-fixture.py doc|docx|odt|presentation|pptx SOURCE TARGET PASSWORD")
    kind = sys.argv[1]
    source, target, password = (os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4])
    private = tempfile.mkdtemp(prefix="protected-%s-" % kind)
    pipe = "vellora_fixture_%d" % os.getpid()
    office = subprocess.Popen(
        ["/usr/lib/libreoffice/program/soffice.bin",
         "-env:UserInstallation=" + uno.systemPathToFileUrl(private + "/profile"),
         "--headless", "--invisible", "--nologo", "--nodefault", "--norestore", "--nolockcheck",
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
        context = None
        for _ in range(120):
            try:
                context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if office.poll() is not None:  # a fresh profile restarts once
                    office = subprocess.Popen(office.args, stdin=subprocess.DEVNULL,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(0.5)
        if context is None:
            sys.exit("the office did not start")
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0,
                                           (prop("Hidden", True),))
        if kind in OOXML:
            encryption = uno.Any("[]com.sun.star.beans.NamedValue",
                                 (named("OOXPassword", password), named("CryptoType", "Standard")))
            uno.invoke(doc, "storeToURL", (uno.systemPathToFileUrl(target), uno.Any(
                "[]com.sun.star.beans.PropertyValue",
                (prop("FilterName", FILTERS[kind]), prop("EncryptionData", encryption)))))
        else:
            doc.storeToURL(uno.systemPathToFileUrl(target),
                           (prop("FilterName", FILTERS[kind]), prop("Password", password)))
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge goes away with the office
        office.wait(timeout=10)
    finally:
        if office.poll() is None:
            office.kill()
        shutil.rmtree(private, ignore_errors=True)


main()
