#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ (small valid inputs).
Run from anywhere; the files are kept in the tree, so this is only needed to change them."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")


def put(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("cp1252")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fixed(text, width):
    return text.encode("cp1252")[:width].ljust(width, b" ")


def record(page, count, system="", text="", x=0, y=0, x1=0, y1=0, x2=0, y2=0, option=0.0, radius=0.0,
           font="Arial", size=10.0, bold=0, draw_width=1, draw_style=0, fore=0, back=0xFFFFFF, bin_=0,
           paper=9, orient=1, rotation=0):
    r = struct.pack("<hh", x, y) + fixed(font, 20) + struct.pack("<f", size)
    r += struct.pack("<hhhhhh", bold, 0, 0, 0, draw_width, draw_style)
    r += struct.pack("<ii", fore, back)
    r += struct.pack("<hhhhh", bin_, paper, orient, page, count)
    r += fixed(text, 132) + fixed(system, 10)
    r += struct.pack("<hhhh", x1, y1, x2, y2) + struct.pack("<ff", option, radius) + struct.pack("<h", rotation)
    assert len(r) == 218
    return r


# ---- structured files ----
put("structured", "text_one_page", record(0, 0, text="Hello, world", x=1440, y=1440))
put("structured", "figures",
    record(0, 0, text="Figures", x=100, y=100)
    + record(0, 1, "LINE", x1=0, y1=0, x2=2000, y2=1000, fore=0xFF)
    + record(0, 2, "LINE", x1=100, y1=100, x2=900, y2=900, option=1.0)
    + record(0, 3, "LINE", x1=200, y1=200, x2=800, y2=800, option=2.0, fore=0xFF00)
    + record(0, 4, "CIRCLE", x1=1500, y1=1500, radius=300.0)
    + record(0, 5, "CIRCLE", x1=1500, y1=1500, x2=1, y2=2, option=0.5, radius=200.0)
    + record(0, 6, "PSET", x1=50, y1=50, draw_width=3))
put("structured", "three_pages",
    record(0, 0, text="page one", x=0, y=0)
    + record(1, 0, text="page two", x=0, y=1440, bold=-1, orient=2)
    + record(1, 1, "LINE", x2=1000, y2=1000)
    + record(2, 0, text="rotated", x=500, y=500, rotation=90))
put("structured", "bitmap_missing", record(0, 0, "BITMAP", text="missing.bmp", x=10, y=10))
put("structured", "empty", b"")

# ---- text files (OEM code page 437) ----
put("textfile", "lines", b"first line\r\nsecond line\r\n\r\nfourth\r\n")
put("textfile", "formfeed", b"page one\r\n\fpage two\r\nmore\r\n")
put("textfile", "marker", b"--PAGE--first\r\nsee --PAGE-- here\r\n--PAGE--\r\nlast")
put("textfile", "oem", b"caf\x82 \x81 \x9c \xc9\xcd\xbb\r\n\xba box \xba\r\n\xc8\xcd\xbc\r\n")
put("textfile", "long", b"x" * 200 + b"\r\n" + b"y" * 10 + b"\n" + b"z" * 3)

# ---- plan files ----
plan = ('<?xml version="1.0"?>\r\n<profile><configuration payoffStrategy="0" liquidationPlan="{liq}" '
        'pledgeAmount="{pledge}" startMonth="{start}" lastPage="summary.htm"/><creditors>{creditors}'
        '</creditors></profile>\r\n')
creditor = ('<creditor creditorID="{id}"><name>{name}</name><apr>{apr}</apr><currentBalance>{bal}'
            '</currentBalance><minimumMonthlyPayment>{mmp}</minimumMonthlyPayment></creditor>')
two = creditor.format(id=0, name="Visa", apr="18.90", bal="2500.00", mmp="60.00") + \
    creditor.format(id=1, name="Store card", apr="24.00", bal="800.00", mmp="25.00")
put("planfile", "two_creditors", plan.format(liq=1, pledge="50.00", start=6, creditors=two))
put("planfile", "no_creditors", plan.format(liq=0, pledge="0", start=1, creditors=""))
put("planfile", "never_paid",
    plan.format(liq=0, pledge="0", start=12,
                creditors=creditor.format(id=0, name="Loan", apr="30.00", bal="10000.00", mmp="5.00")))
put("planfile", "welcome", '<profile><configuration payoffStrategy="0" liquidationPlan="0" pledgeAmount="0" '
    'startMonth="5"/><creditors/></profile>')

# ---- posted forms: first byte picks the page (0 plan, 1 pledge, 2 creditors) and the locale ----
put("postedform", "plan", b"\x00startMonth=7")
put("postedform", "pledge", b"\x01pledge=125.50&liquidationplan=1")
put("postedform", "creditors",
    b"\x02creditor0=Visa+Card&ir0=18.9%25&bal0=2%2C500.00&mmp0=60&creditor1=Store&ir1=24&bal1=800&mmp1=25"
    b"&creditor2=&ir2=&bal2=&mmp2=&needmore=0")
put("postedform", "creditors_bad", b"\x02creditor0=A&ir0=abc&bal0=-5&mmp0=1.234&needmore=1")
put("postedform", "creditors_de", b"\x06creditor0=Bank&ir0=12%2C5&bal0=1.000%2C00&mmp0=50%2C00&needmore=")

# ---- templates for the tag engine ----
tags = ["pledge_amount", "liq_0_checked", "liq_1_checked", "creditors_input", "start_month", "dosummary",
        "normal-debts", "normal-monthly-payment", "normal-interest", "normal-months", "creditor-count",
        "show-profiles", "payoff-warning"]
put("tags", "every_tag", "<html><body>" + "".join("<p><%%FW@%s%%></p>\r\n" % t for t in tags) + "</body></html>")
put("tags", "summary", "<%FW@DOSUMMARY%><%fw@show-profiles%> <%Fw@payoff-warning%>")
put("tags", "own_plan", "<%FW@creditors_input%>|<%FW@pledge_amount%>\n%%PLAN%%\n" +
    plan.format(liq=0, pledge="10", start=3,
                creditors=creditor.format(id=0, name="A&amp;B <x>", apr="5", bal="100", mmp="10")))
put("tags", "unclosed", "text <%FW@pledge_amount")

# ---- property bags ----
put("propertybag", "scalars",
    'Caption = "Print Preview"\nShowDate = False\nForeColor = 255&\nPaperSize = 9%\nZoom = 1.5!\n'
    'Ratio = 0.25#\nAmount = 12.5@\nReportDate = #2024-03-05#\nStamp = #2024-03-05 13:45:00#\nTag = Null\n'
    'Other = Empty\nPicture = Nothing\n')
put("propertybag", "font",
    'BeginProperty Font\n   Name = "Arial"\n   Size = 9.75\n   Weight = 700\n   Charset = 0\n   Italic = -1\n'
    '   Underline = 0\n   Strikethrough = 0\nEndProperty\nCaption = "x\\"y\\\\z\\n\\u00e9"\n')

# ---- class registry ----
put("registry", "one_class",
    "[Class {0F0E0D0C-0B0A-0908-0706-050403020100}]\nName=Print preview\nLibrary=/opt/lib/libPreview.so\n"
    "ProgID=Kestrane.PrintPreview\nControl=1\nTypeLib={11111111-2222-3333-4444-555555555555}\nVersion=2.0\n"
    "ThreadingModel=Apartment\n\n[ProgID Kestrane.PrintPreview]\nCLSID={0F0E0D0C-0B0A-0908-0706-050403020100}\n\n"
    "[TypeLib {11111111-2222-3333-4444-555555555555} 2.0]\nName=Preview\nLocale=0\n"
    "Library=/opt/lib/libPreview.so\nControl=1\n")
put("registry", "escapes", "; comment\n[Class {00000000-0000-0000-0000-000000000001}]\nName=a\\tb\\nc\\\\d\n"
    "Library=/x\n")

# ---- settings ----
put("settings", "two_sections", "[Recent Files]\nFile1=/home/u/plan.fwp\nFile2=/tmp/b.fwp\n\n[Options]\n"
    "Zoom=100\n\\[odd\\=key=v\\\\al\\nue\n%%WRITE%%\nOptions\nZoom\n75\n")
put("settings", "new_key", "[A]\nk=v\n\n%%WRITE%%\nB\nnew key\nline one\nline two\n")

# ---- WIN.INI ----
put("winini", "windows", "[windows]\nDevice=PDF,pdf,FILE:\nload=\n[Fonts]\nArial (TrueType)=ARIAL.TTF\n"
    "\n%%WRITE%%\nFonts\nCourier\nCOUR.TTF\n")
put("winini", "quotes", "[intl]\nsCountry=\"United States\"\n  iDate = 0 \n;comment\n[empty]\n"
    "\n%%WRITE%%\nintl\nsList\n,\n")

# ---- runtime conversions (the fuzzer's bytes are read as types, values and texts) ----
for i, s in enumerate([b"1/15/2024 10:30 PM", b"1,234.5", b"#,##0.00;(#,##0.00)", b"&H7FFF", b"True",
                       b"dddd, mmmm d yyyy hh:nn AM/PM", b"  -12.5E+3", b"0100-01-01", b"@@@!"]):
    put("runtime", "text%d" % i, bytes([i % 5]) + s + bytes([13, i % 19, 0, 0]))
    put("dispatch", "call%d" % i, bytes([i % 5]) + s + bytes([i, 1, 2, i * 7 % 256, 0, 1]))

# ---- host sessions with the control: one call after another, read from the front ----
def member(dispid):
    return b"\xff" + struct.pack("<i", dispid)


METHOD, GET, LET = 0, 1, 2
PUMP, CLOSE = b"\xfe", b"\xfd"


def call(dispid, kind, *args):
    return member(dispid) + bytes([kind, len(args)]) + b"".join(args)


def i2(v): return b"\x02" + struct.pack("<h", v)
def i4(v): return b"\x03" + struct.pack("<i", v)
def boolean(v): return b"\x06" + bytes([1 if v else 0])
def text(s): return b"\x07" + bytes([len(s)]) + s.encode("latin-1")
def prepared(i): return b"\x0b" + bytes([i])   # 0 report.txt, 1 short.txt, 2 out.str, 3 --PAGE--, 4 Arial


LOAD_MARKER, END, PREVIEW, NEW_PAGES = 0x60030042, 0x60030043, 0x60030048, 0x60030044
LOAD_STRUCTURED = 0x6003004A
WINDOW_STATE, ZOOM, PREVIEW_MODAL, OUTPUT_FILE = 0x6803002D, 0x68030013, 0x6803000A, 0x68030030

# A text file of several pages, maximised, with a host's zoom, shown modally.
session_zoom = (call(LOAD_MARKER, METHOD, prepared(0), prepared(3)) + call(WINDOW_STATE, LET, i2(2))
                + call(ZOOM, LET, i2(50)) + call(END, METHOD, i4(1)))
put("dispatch_session", "maximised_zoom_after_load", session_zoom)
# A modeless preview left shown while the host goes on calling (the guards hold), then closed.
put("dispatch_session", "modeless_then_more",
    call(PREVIEW_MODAL, LET, boolean(False)) + call(PREVIEW, METHOD, text("Hello")) + call(NEW_PAGES, METHOD)
    + call(PREVIEW, METHOD, text("page two")) + call(ZOOM, LET, i2(150)) + call(END, METHOD, i4(1)) + PUMP
    + call(PREVIEW, METHOD, text("ignored")) + call(END, METHOD, i4(1)) + CLOSE
    + call(LOAD_MARKER, METHOD, prepared(1), prepared(3)) + call(END, METHOD, i4(1)) + PUMP)
# The document written to a file and loaded back.
put("dispatch_session", "structured_round_trip",
    call(PREVIEW, METHOD, text("kept")) + call(OUTPUT_FILE, LET, prepared(2)) + call(END, METHOD, i4(2))
    + call(LOAD_STRUCTURED, METHOD, prepared(2)) + call(END, METHOD, i4(1)))
