/*
 * Holds the name tables for window, extended, class and control style bits, and decodes a style
 * word against them. Each StyleFlag is a value under a mask. Flag makes the two equal, Field names
 * one setting of a multi-bit field, and When attaches set and clear condition bits, as for
 * WS_GROUP and WS_MINIMIZEBOX, which share one value and differ only in where kChild goes. A
 * StyleTable ties flags to the word they describe and the bits they cover. FamilyOf maps a class
 * name, ignoring ASCII case, to its control table, which Decode, WithFlag and FindFlag then use.
 */
#include "portable/window_styles.h"

#include <array>
#include <cstdio>

namespace quilbo::styles {

namespace {

// The mask equals the value, so the flag stands for exactly its own bits.
constexpr StyleFlag Flag(std::string_view name, uint32_t value) { return {name, value, value}; }
// Setting a field through WithFlag clears its whole mask first, so BS_CHECKBOX replaces the bits
// of BS_PUSHBUTTON rather than adding to them.
constexpr StyleFlag Field(std::string_view name, uint32_t value, uint32_t mask) {
  return {name, value, mask};
}
// Returns a copy of the flag with its condition bits filled in; the flag's value and mask are
// unchanged.
constexpr StyleFlag When(StyleFlag flag, uint32_t set, uint32_t clear) {
  flag.whenSet = set;
  flag.whenClear = clear;
  return flag;
}

// The condition bit that separates WS_GROUP/WS_TABSTOP from WS_MINIMIZEBOX/WS_MAXIMIZEBOX, which
// use the same two bits.
constexpr uint32_t kChild = 0x40000000;

// Combinations come before their parts, so that the parts are not named twice.
constexpr StyleFlag kWindow[] = {
    Flag("WS_POPUP", 0x80000000),
    Flag("WS_CHILD", kChild),
    Flag("WS_MINIMIZE", 0x20000000),
    Flag("WS_VISIBLE", 0x10000000),
    Flag("WS_DISABLED", 0x08000000),
    Flag("WS_CLIPSIBLINGS", 0x04000000),
    Flag("WS_CLIPCHILDREN", 0x02000000),
    Flag("WS_MAXIMIZE", 0x01000000),
    Flag("WS_CAPTION", 0x00C00000),
    Flag("WS_BORDER", 0x00800000),
    Flag("WS_DLGFRAME", 0x00400000),
    Flag("WS_VSCROLL", 0x00200000),
    Flag("WS_HSCROLL", 0x00100000),
    Flag("WS_SYSMENU", 0x00080000),
    Flag("WS_THICKFRAME", 0x00040000),
    When(Flag("WS_GROUP", 0x00020000), kChild, 0),
    When(Flag("WS_TABSTOP", 0x00010000), kChild, 0),
    When(Flag("WS_MINIMIZEBOX", 0x00020000), 0, kChild),
    When(Flag("WS_MAXIMIZEBOX", 0x00010000), 0, kChild),
};

// Every extended flag is a single bit, so no combination in this table needs to come before its
// parts.
constexpr StyleFlag kExtended[] = {
    Flag("WS_EX_DLGMODALFRAME", 0x00000001),
    Flag("WS_EX_NOPARENTNOTIFY", 0x00000004),
    Flag("WS_EX_TOPMOST", 0x00000008),
    Flag("WS_EX_ACCEPTFILES", 0x00000010),
    Flag("WS_EX_TRANSPARENT", 0x00000020),
    Flag("WS_EX_MDICHILD", 0x00000040),
    Flag("WS_EX_TOOLWINDOW", 0x00000080),
    Flag("WS_EX_WINDOWEDGE", 0x00000100),
    Flag("WS_EX_CLIENTEDGE", 0x00000200),
    Flag("WS_EX_CONTEXTHELP", 0x00000400),
    Flag("WS_EX_RIGHT", 0x00001000),
    Flag("WS_EX_RTLREADING", 0x00002000),
    Flag("WS_EX_LEFTSCROLLBAR", 0x00004000),
    Flag("WS_EX_CONTROLPARENT", 0x00010000),
    Flag("WS_EX_STATICEDGE", 0x00020000),
    Flag("WS_EX_APPWINDOW", 0x00040000),
    Flag("WS_EX_LAYERED", 0x00080000),
    Flag("WS_EX_NOINHERITLAYOUT", 0x00100000),
    Flag("WS_EX_NOREDIRECTIONBITMAP", 0x00200000),
    Flag("WS_EX_LAYOUTRTL", 0x00400000),
    Flag("WS_EX_COMPOSITED", 0x02000000),
    Flag("WS_EX_NOACTIVATE", 0x08000000),
};

// CS_GLOBALCLASS (0x4000) is the same bit that ClassKindOf tests to call a class global.
constexpr StyleFlag kClass[] = {
    Flag("CS_VREDRAW", 0x0001),         Flag("CS_HREDRAW", 0x0002),
    Flag("CS_DBLCLKS", 0x0008),         Flag("CS_OWNDC", 0x0020),
    Flag("CS_CLASSDC", 0x0040),         Flag("CS_PARENTDC", 0x0080),
    Flag("CS_NOCLOSE", 0x0200),         Flag("CS_SAVEBITS", 0x0800),
    Flag("CS_BYTEALIGNCLIENT", 0x1000), Flag("CS_BYTEALIGNWINDOW", 0x2000),
    Flag("CS_GLOBALCLASS", 0x4000),     Flag("CS_IME", 0x00010000),
    Flag("CS_DROPSHADOW", 0x00020000),
};

// The low four bits hold one button type from 0x0 to 0xF, and each type is a Field under this
// mask.
constexpr uint32_t kButtonType = 0x000F;
// The horizontal alignments share mask 0x0300, where BS_CENTER is both bits. The vertical ones
// share 0x0C00 in the same way.
constexpr StyleFlag kButton[] = {
    Field("BS_PUSHBUTTON", 0x0, kButtonType),
    Field("BS_DEFPUSHBUTTON", 0x1, kButtonType),
    Field("BS_CHECKBOX", 0x2, kButtonType),
    Field("BS_AUTOCHECKBOX", 0x3, kButtonType),
    Field("BS_RADIOBUTTON", 0x4, kButtonType),
    Field("BS_3STATE", 0x5, kButtonType),
    Field("BS_AUTO3STATE", 0x6, kButtonType),
    Field("BS_GROUPBOX", 0x7, kButtonType),
    Field("BS_USERBUTTON", 0x8, kButtonType),
    Field("BS_AUTORADIOBUTTON", 0x9, kButtonType),
    Field("BS_PUSHBOX", 0xA, kButtonType),
    Field("BS_OWNERDRAW", 0xB, kButtonType),
    Field("BS_SPLITBUTTON", 0xC, kButtonType),
    Field("BS_DEFSPLITBUTTON", 0xD, kButtonType),
    Field("BS_COMMANDLINK", 0xE, kButtonType),
    Field("BS_DEFCOMMANDLINK", 0xF, kButtonType),
    Flag("BS_LEFTTEXT", 0x0020),
    Flag("BS_ICON", 0x0040),
    Flag("BS_BITMAP", 0x0080),
    Field("BS_CENTER", 0x0300, 0x0300),
    Field("BS_LEFT", 0x0100, 0x0300),
    Field("BS_RIGHT", 0x0200, 0x0300),
    Field("BS_VCENTER", 0x0C00, 0x0C00),
    Field("BS_TOP", 0x0400, 0x0C00),
    Field("BS_BOTTOM", 0x0800, 0x0C00),
    Flag("BS_PUSHLIKE", 0x1000),
    Flag("BS_MULTILINE", 0x2000),
    Flag("BS_NOTIFY", 0x4000),
    Flag("BS_FLAT", 0x8000),
};

// Edit alignment uses the low two bits, and ES_LEFT is the zero setting.
constexpr uint32_t kEditAlign = 0x0003;
constexpr StyleFlag kEdit[] = {
    Field("ES_LEFT", 0x0, kEditAlign),  Field("ES_CENTER", 0x1, kEditAlign),
    Field("ES_RIGHT", 0x2, kEditAlign), Flag("ES_MULTILINE", 0x0004),
    Flag("ES_UPPERCASE", 0x0008),       Flag("ES_LOWERCASE", 0x0010),
    Flag("ES_PASSWORD", 0x0020),        Flag("ES_AUTOVSCROLL", 0x0040),
    Flag("ES_AUTOHSCROLL", 0x0080),     Flag("ES_NOHIDESEL", 0x0100),
    Flag("ES_OEMCONVERT", 0x0400),      Flag("ES_READONLY", 0x0800),
    Flag("ES_WANTRETURN", 0x1000),      Flag("ES_NUMBER", 0x2000),
};

// The static type takes the low five bits (0x00 to 0x12), and the ellipsis mode takes two high
// bits with three settings.
constexpr uint32_t kStaticType = 0x001F;
constexpr uint32_t kStaticEllipsis = 0xC000;
constexpr StyleFlag kStatic[] = {
    Field("SS_LEFT", 0x00, kStaticType),
    Field("SS_CENTER", 0x01, kStaticType),
    Field("SS_RIGHT", 0x02, kStaticType),
    Field("SS_ICON", 0x03, kStaticType),
    Field("SS_BLACKRECT", 0x04, kStaticType),
    Field("SS_GRAYRECT", 0x05, kStaticType),
    Field("SS_WHITERECT", 0x06, kStaticType),
    Field("SS_BLACKFRAME", 0x07, kStaticType),
    Field("SS_GRAYFRAME", 0x08, kStaticType),
    Field("SS_WHITEFRAME", 0x09, kStaticType),
    Field("SS_USERITEM", 0x0A, kStaticType),
    Field("SS_SIMPLE", 0x0B, kStaticType),
    Field("SS_LEFTNOWORDWRAP", 0x0C, kStaticType),
    Field("SS_OWNERDRAW", 0x0D, kStaticType),
    Field("SS_BITMAP", 0x0E, kStaticType),
    Field("SS_ENHMETAFILE", 0x0F, kStaticType),
    Field("SS_ETCHEDHORZ", 0x10, kStaticType),
    Field("SS_ETCHEDVERT", 0x11, kStaticType),
    Field("SS_ETCHEDFRAME", 0x12, kStaticType),
    Flag("SS_REALSIZECONTROL", 0x0040),
    Flag("SS_NOPREFIX", 0x0080),
    Flag("SS_NOTIFY", 0x0100),
    Flag("SS_CENTERIMAGE", 0x0200),
    Flag("SS_RIGHTJUST", 0x0400),
    Flag("SS_REALSIZEIMAGE", 0x0800),
    Flag("SS_SUNKEN", 0x1000),
    Flag("SS_EDITCONTROL", 0x2000),
    Field("SS_ENDELLIPSIS", 0x4000, kStaticEllipsis),
    Field("SS_PATHELLIPSIS", 0x8000, kStaticEllipsis),
    Field("SS_WORDELLIPSIS", 0xC000, kStaticEllipsis),
};

// Every list box style is a single-bit flag.
constexpr StyleFlag kListBox[] = {
    Flag("LBS_NOTIFY", 0x0001),
    Flag("LBS_SORT", 0x0002),
    Flag("LBS_NOREDRAW", 0x0004),
    Flag("LBS_MULTIPLESEL", 0x0008),
    Flag("LBS_OWNERDRAWFIXED", 0x0010),
    Flag("LBS_OWNERDRAWVARIABLE", 0x0020),
    Flag("LBS_HASSTRINGS", 0x0040),
    Flag("LBS_USETABSTOPS", 0x0080),
    Flag("LBS_NOINTEGRALHEIGHT", 0x0100),
    Flag("LBS_MULTICOLUMN", 0x0200),
    Flag("LBS_WANTKEYBOARDINPUT", 0x0400),
    Flag("LBS_EXTENDEDSEL", 0x0800),
    Flag("LBS_DISABLENOSCROLL", 0x1000),
    Flag("LBS_NODATA", 0x2000),
    Flag("LBS_NOSEL", 0x4000),
    Flag("LBS_COMBOBOX", 0x8000),
};

// The combo type uses the low two bits with values 1 to 3; no name is given to 0.
constexpr uint32_t kComboType = 0x0003;
constexpr StyleFlag kComboBox[] = {
    Field("CBS_SIMPLE", 0x1, kComboType),
    Field("CBS_DROPDOWN", 0x2, kComboType),
    Field("CBS_DROPDOWNLIST", 0x3, kComboType),
    Flag("CBS_OWNERDRAWFIXED", 0x0010),
    Flag("CBS_OWNERDRAWVARIABLE", 0x0020),
    Flag("CBS_AUTOHSCROLL", 0x0040),
    Flag("CBS_OEMCONVERT", 0x0080),
    Flag("CBS_SORT", 0x0100),
    Flag("CBS_HASSTRINGS", 0x0200),
    Flag("CBS_NOINTEGRALHEIGHT", 0x0400),
    Flag("CBS_DISABLENOSCROLL", 0x0800),
    Flag("CBS_UPPERCASE", 0x2000),
    Flag("CBS_LOWERCASE", 0x4000),
};

// Bits 0x0002 and 0x0004 mean top/bottom alignment for a horizontal bar and left/right for a
// vertical one, so When ties each pair of names to kVerticalBar.
constexpr uint32_t kVerticalBar = 0x0001;
constexpr StyleFlag kScrollBar[] = {
    Flag("SBS_VERT", kVerticalBar),
    When(Flag("SBS_TOPALIGN", 0x0002), 0, kVerticalBar),
    When(Flag("SBS_BOTTOMALIGN", 0x0004), 0, kVerticalBar),
    When(Flag("SBS_LEFTALIGN", 0x0002), kVerticalBar, 0),
    When(Flag("SBS_RIGHTALIGN", 0x0004), kVerticalBar, 0),
    Flag("SBS_SIZEBOX", 0x0008),
    Flag("SBS_SIZEGRIP", 0x0010),
};

// The view type uses the low two bits. LVS_ALIGNLEFT is the 0x0800 setting of the two-bit field
// 0x0C00.
constexpr uint32_t kListViewType = 0x0003;
constexpr StyleFlag kListView[] = {
    Field("LVS_ICON", 0x0, kListViewType),
    Field("LVS_REPORT", 0x1, kListViewType),
    Field("LVS_SMALLICON", 0x2, kListViewType),
    Field("LVS_LIST", 0x3, kListViewType),
    Flag("LVS_SINGLESEL", 0x0004),
    Flag("LVS_SHOWSELALWAYS", 0x0008),
    Flag("LVS_SORTASCENDING", 0x0010),
    Flag("LVS_SORTDESCENDING", 0x0020),
    Flag("LVS_SHAREIMAGELISTS", 0x0040),
    Flag("LVS_NOLABELWRAP", 0x0080),
    Flag("LVS_AUTOARRANGE", 0x0100),
    Flag("LVS_EDITLABELS", 0x0200),
    Flag("LVS_OWNERDRAWFIXED", 0x0400),
    Field("LVS_ALIGNLEFT", 0x0800, 0x0C00),
    Flag("LVS_OWNERDATA", 0x1000),
    Flag("LVS_NOSCROLL", 0x2000),
    Flag("LVS_NOCOLUMNHEADER", 0x4000),
    Flag("LVS_NOSORTHEADER", 0x8000),
};

// This describes a separate word that is read from the list view itself. Only
// ControlExtendedStylesFor and FindFlag reach it.
constexpr StyleFlag kListViewExtended[] = {
    Flag("LVS_EX_GRIDLINES", 0x00000001),        Flag("LVS_EX_SUBITEMIMAGES", 0x00000002),
    Flag("LVS_EX_CHECKBOXES", 0x00000004),       Flag("LVS_EX_TRACKSELECT", 0x00000008),
    Flag("LVS_EX_HEADERDRAGDROP", 0x00000010),   Flag("LVS_EX_FULLROWSELECT", 0x00000020),
    Flag("LVS_EX_ONECLICKACTIVATE", 0x00000040), Flag("LVS_EX_TWOCLICKACTIVATE", 0x00000080),
    Flag("LVS_EX_FLATSB", 0x00000100),           Flag("LVS_EX_REGIONAL", 0x00000200),
    Flag("LVS_EX_INFOTIP", 0x00000400),          Flag("LVS_EX_UNDERLINEHOT", 0x00000800),
    Flag("LVS_EX_UNDERLINECOLD", 0x00001000),    Flag("LVS_EX_MULTIWORKAREAS", 0x00002000),
    Flag("LVS_EX_LABELTIP", 0x00004000),         Flag("LVS_EX_BORDERSELECT", 0x00008000),
    Flag("LVS_EX_DOUBLEBUFFER", 0x00010000),     Flag("LVS_EX_HIDELABELS", 0x00020000),
    Flag("LVS_EX_SINGLEROW", 0x00040000),        Flag("LVS_EX_SNAPTOGRID", 0x00080000),
    Flag("LVS_EX_SIMPLESELECT", 0x00100000),     Flag("LVS_EX_JUSTIFYCOLUMNS", 0x00200000),
    Flag("LVS_EX_TRANSPARENTBKGND", 0x00400000), Flag("LVS_EX_TRANSPARENTSHADOWTEXT", 0x00800000),
    Flag("LVS_EX_AUTOAUTOARRANGE", 0x01000000),  Flag("LVS_EX_HEADERINALLVIEWS", 0x02000000),
    Flag("LVS_EX_AUTOCHECKSELECT", 0x08000000),  Flag("LVS_EX_AUTOSIZECOLUMNS", 0x10000000),
    Flag("LVS_EX_COLUMNSNAPPOINTS", 0x40000000), Flag("LVS_EX_COLUMNOVERFLOW", 0x80000000),
};

constexpr StyleFlag kTreeView[] = {
    Flag("TVS_HASBUTTONS", 0x0001),      Flag("TVS_HASLINES", 0x0002),
    Flag("TVS_LINESATROOT", 0x0004),     Flag("TVS_EDITLABELS", 0x0008),
    Flag("TVS_DISABLEDRAGDROP", 0x0010), Flag("TVS_SHOWSELALWAYS", 0x0020),
    Flag("TVS_RTLREADING", 0x0040),      Flag("TVS_NOTOOLTIPS", 0x0080),
    Flag("TVS_CHECKBOXES", 0x0100),      Flag("TVS_TRACKSELECT", 0x0200),
    Flag("TVS_SINGLEEXPAND", 0x0400),    Flag("TVS_INFOTIP", 0x0800),
    Flag("TVS_FULLROWSELECT", 0x1000),   Flag("TVS_NOSCROLL", 0x2000),
    Flag("TVS_NONEVENHEIGHT", 0x4000),   Flag("TVS_NOHSCROLL", 0x8000),
};

// TCS_BOTTOM and TCS_RIGHT share 0x0002, and the TCS_VERTICAL bit decides which name applies.
constexpr uint32_t kTabVertical = 0x0080;
constexpr StyleFlag kTab[] = {
    Flag("TCS_SCROLLOPPOSITE", 0x0001),
    When(Flag("TCS_BOTTOM", 0x0002), 0, kTabVertical),
    When(Flag("TCS_RIGHT", 0x0002), kTabVertical, 0),
    Flag("TCS_MULTISELECT", 0x0004),
    Flag("TCS_FLATBUTTONS", 0x0008),
    Flag("TCS_FORCEICONLEFT", 0x0010),
    Flag("TCS_FORCELABELLEFT", 0x0020),
    Flag("TCS_HOTTRACK", 0x0040),
    Flag("TCS_VERTICAL", kTabVertical),
    Flag("TCS_BUTTONS", 0x0100),
    Flag("TCS_MULTILINE", 0x0200),
    Flag("TCS_FIXEDWIDTH", 0x0400),
    Flag("TCS_RAGGEDRIGHT", 0x0800),
    Flag("TCS_FOCUSONBUTTONDOWN", 0x1000),
    Flag("TCS_OWNERDRAWFIXED", 0x2000),
    Flag("TCS_TOOLTIPS", 0x4000),
    Flag("TCS_FOCUSNEVER", 0x8000),
};

// The styles every bar of the common controls shares (CCS_*), after each bar's own.
constexpr uint32_t kBarPlace = 0x0003;
constexpr StyleFlag kCommonBar[] = {
    Field("CCS_TOP", 0x1, kBarPlace),    Field("CCS_NOMOVEY", 0x2, kBarPlace),
    Field("CCS_BOTTOM", 0x3, kBarPlace), Flag("CCS_NORESIZE", 0x0004),
    Flag("CCS_NOPARENTALIGN", 0x0008),   Flag("CCS_ADJUSTABLE", 0x0020),
    Flag("CCS_NODIVIDER", 0x0040),       Flag("CCS_VERT", 0x0080),
};

// A bar's own styles followed by the ones all bars share.
template <size_t Own, size_t Common>
constexpr std::array<StyleFlag, Own + Common> WithCommonBar(const StyleFlag (&own)[Own],
                                                            const StyleFlag (&common)[Common]) {
  // Copies the bar's own flags first and the shared ones after, at compile time. Decode names
  // flags in table order, so the bar's own flags come first.
  std::array<StyleFlag, Own + Common> joined{};
  for (size_t i = 0; i < Own; ++i) joined[i] = own[i];
  for (size_t i = 0; i < Common; ++i) joined[Own + i] = common[i];
  return joined;
}

// The bar's own flags start at 0x0100, and the shared CCS bits stay in the low byte, so joining
// the tables never puts two names on one bit. The same holds for the toolbar and rebar tables
// below.
constexpr StyleFlag kStatusBarOwn[] = {
    Flag("SBARS_SIZEGRIP", 0x0100),
    Flag("SBARS_TOOLTIPS", 0x0800),
};

constexpr StyleFlag kToolBarOwn[] = {
    Flag("TBSTYLE_TOOLTIPS", 0x0100),     Flag("TBSTYLE_WRAPABLE", 0x0200),
    Flag("TBSTYLE_ALTDRAG", 0x0400),      Flag("TBSTYLE_FLAT", 0x0800),
    Flag("TBSTYLE_LIST", 0x1000),         Flag("TBSTYLE_CUSTOMERASE", 0x2000),
    Flag("TBSTYLE_REGISTERDROP", 0x4000), Flag("TBSTYLE_TRANSPARENT", 0x8000),
};

constexpr StyleFlag kReBarOwn[] = {
    Flag("RBS_TOOLTIPS", 0x0100),        Flag("RBS_VARHEIGHT", 0x0200),
    Flag("RBS_BANDBORDERS", 0x0400),     Flag("RBS_FIXEDORDER", 0x0800),
    Flag("RBS_REGISTERDROP", 0x1000),    Flag("RBS_AUTOSIZE", 0x2000),
    Flag("RBS_VERTICALGRIPPER", 0x4000), Flag("RBS_DBLCLKTOGGLE", 0x8000),
};

// Each joined table is a std::array built at compile time and seen by Control as a span.
constexpr auto kStatusBar = WithCommonBar(kStatusBarOwn, kCommonBar);
constexpr auto kToolBar = WithCommonBar(kToolBarOwn, kCommonBar);
constexpr auto kReBar = WithCommonBar(kReBarOwn, kCommonBar);

// Used for the "#32770" dialog class in kFamilies.
constexpr StyleFlag kDialog[] = {
    Flag("DS_ABSALIGN", 0x0001),      Flag("DS_SYSMODAL", 0x0002),     Flag("DS_3DLOOK", 0x0004),
    Flag("DS_FIXEDSYS", 0x0008),      Flag("DS_NOFAILCREATE", 0x0010), Flag("DS_LOCALEDIT", 0x0020),
    Flag("DS_SETFONT", 0x0040),       Flag("DS_MODALFRAME", 0x0080),   Flag("DS_NOIDLEMSG", 0x0100),
    Flag("DS_SETFOREGROUND", 0x0200), Flag("DS_CONTROL", 0x0400),      Flag("DS_CENTER", 0x0800),
    Flag("DS_CENTERMOUSE", 0x1000),   Flag("DS_CONTEXTHELP", 0x2000),
};

constexpr StyleFlag kProgress[] = {
    Flag("PBS_SMOOTH", 0x0001),
    Flag("PBS_VERTICAL", 0x0004),
    Flag("PBS_MARQUEE", 0x0008),
    Flag("PBS_SMOOTHREVERSE", 0x0010),
};

constexpr StyleFlag kHeader[] = {
    Flag("HDS_BUTTONS", 0x0002),  Flag("HDS_HOTTRACK", 0x0004),   Flag("HDS_HIDDEN", 0x0008),
    Flag("HDS_DRAGDROP", 0x0040), Flag("HDS_FULLDRAG", 0x0080),   Flag("HDS_FILTERBAR", 0x0100),
    Flag("HDS_FLAT", 0x0200),     Flag("HDS_CHECKBOXES", 0x0400), Flag("HDS_NOSIZING", 0x0800),
    Flag("HDS_OVERFLOW", 0x1000),
};

// These domains keep a table's remainder to its own half: window styles use the high word and
// control styles the low word. The other tables cover every bit.
constexpr uint32_t kLowWord = 0x0000FFFF;
constexpr uint32_t kHighWord = 0xFFFF0000;
constexpr uint32_t kEveryBit = 0xFFFFFFFF;

const StyleTable kWindowTable{StyleWord::Window, kWindow, kHighWord};
const StyleTable kExtendedTable{StyleWord::Extended, kExtended, kEveryBit};
const StyleTable kClassTable{StyleWord::Class, kClass, kEveryBit};
const StyleTable kListViewExtendedTable{StyleWord::ControlExtended, kListViewExtended, kEveryBit};

// Every control table describes the Control word and covers only the low 16 bits.
constexpr StyleTable Control(std::span<const StyleFlag> flags) {
  return {StyleWord::Control, flags, kLowWord};
}

// Class names (any letter case) and the table their windows use. VCL
// wrappers and rich edits keep the styles of the control they wrap.
struct ClassFamily {
  std::string_view className;
  StyleTable table;
};
// Searched from the top, and the first name that matches wins.
const ClassFamily kFamilies[] = {
    {"Button", Control(kButton)},
    {"TButton", Control(kButton)},
    {"TCheckBox", Control(kButton)},
    {"TRadioButton", Control(kButton)},
    {"TGroupBox", Control(kButton)},
    {"Edit", Control(kEdit)},
    {"TEdit", Control(kEdit)},
    {"TMemo", Control(kEdit)},
    {"RichEdit", Control(kEdit)},
    {"RichEdit20A", Control(kEdit)},
    {"RichEdit20W", Control(kEdit)},
    {"RICHEDIT50W", Control(kEdit)},
    {"TRichEdit", Control(kEdit)},
    {"Static", Control(kStatic)},
    {"ListBox", Control(kListBox)},
    {"ComboLBox", Control(kListBox)},
    {"TListBox", Control(kListBox)},
    {"ComboBox", Control(kComboBox)},
    {"TComboBox", Control(kComboBox)},
    {"ScrollBar", Control(kScrollBar)},
    {"SysListView32", Control(kListView)},
    {"TListView", Control(kListView)},
    {"SysTreeView32", Control(kTreeView)},
    {"TTreeView", Control(kTreeView)},
    {"SysTabControl32", Control(kTab)},
    {"TTabControl", Control(kTab)},
    {"TPageControl", Control(kTab)},
    {"msctls_statusbar32", Control(kStatusBar)},
    {"TStatusBar", Control(kStatusBar)},
    {"ToolbarWindow32", Control(kToolBar)},
    {"TToolBar", Control(kToolBar)},
    {"ReBarWindow32", Control(kReBar)},
    {"#32770", Control(kDialog)},
    {"msctls_progress32", Control(kProgress)},
    {"TProgressBar", Control(kProgress)},
    {"SysHeader32", Control(kHeader)},
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only a to z are folded, so names with other characters must match byte for byte; strings of
// different length never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

const ClassFamily* FamilyOf(std::string_view className) {
  for (const ClassFamily& family : kFamilies)
    if (SameIgnoringCase(family.className, className)) return &family;
  return nullptr;
}

bool IsListView(std::string_view className) {
  const ClassFamily* family = FamilyOf(className);
  // The list view is recognised by the address of its table, so every class mapped to kListView
  // (SysListView32 and TListView) counts.
  return family && family->table.flags.data() == std::begin(kListView);
}

// Indexed by COLOR_x; index 25 is unused.
constexpr std::string_view kSystemColours[] = {
    "COLOR_SCROLLBAR",
    "COLOR_BACKGROUND",
    "COLOR_ACTIVECAPTION",
    "COLOR_INACTIVECAPTION",
    "COLOR_MENU",
    "COLOR_WINDOW",
    "COLOR_WINDOWFRAME",
    "COLOR_MENUTEXT",
    "COLOR_WINDOWTEXT",
    "COLOR_CAPTIONTEXT",
    "COLOR_ACTIVEBORDER",
    "COLOR_INACTIVEBORDER",
    "COLOR_APPWORKSPACE",
    "COLOR_HIGHLIGHT",
    "COLOR_HIGHLIGHTTEXT",
    "COLOR_BTNFACE",
    "COLOR_BTNSHADOW",
    "COLOR_GRAYTEXT",
    "COLOR_BTNTEXT",
    "COLOR_INACTIVECAPTIONTEXT",
    "COLOR_BTNHIGHLIGHT",
    "COLOR_3DDKSHADOW",
    "COLOR_3DLIGHT",
    "COLOR_INFOTEXT",
    "COLOR_INFOBK",
    "",
    "COLOR_HOTLIGHT",
    "COLOR_GRADIENTACTIVECAPTION",
    "COLOR_GRADIENTINACTIVECAPTION",
    "COLOR_MENUHILIGHT",
    "COLOR_MENUBAR",
};

// Registered by the system in every process that uses the window system.
constexpr std::string_view kSystemClasses[] = {
    "Button",
    "Edit",
    "Static",
    "ListBox",
    "ComboBox",
    "ComboLBox",
    "ScrollBar",
    "MDIClient",
    "#32768",
    "#32769",
    "#32770",
    "#32771",
    "#32772",
    "Message",
    "DDEMLEvent",
    "DDEMLMom",
    "DDEMLAnsiClient",
    "DDEMLUnicodeClient",
    "DDEMLAnsiServer",
    "DDEMLUnicodeServer",
    "IME",
};

}  // namespace

const StyleTable& WindowStyles() { return kWindowTable; }
const StyleTable& ExtendedStyles() { return kExtendedTable; }
const StyleTable& ClassStyles() { return kClassTable; }

// Returns a pointer into kFamilies, which stays valid for the whole program, or null for a class
// with no table.
const StyleTable* ControlStylesFor(std::string_view className) {
  const ClassFamily* family = FamilyOf(className);
  return family ? &family->table : nullptr;
}

const StyleTable* ControlExtendedStylesFor(std::string_view className) {
  return IsListView(className) ? &kListViewExtendedTable : nullptr;
}

DecodedWord Decode(const StyleTable& table, uint32_t word) {
  DecodedWord decoded;
  // covered collects the bits already named, and a field claims its whole mask. Word 0x00C00000
  // therefore names WS_CAPTION alone, because WS_BORDER's and WS_DLGFRAME's bits are already
  // covered.
  uint32_t covered = 0;
  for (const StyleFlag& flag : table.flags) {
    if (!flag.IsSetIn(word)) continue;
    // A zero field value names its field; a plain flag is named unless an
    // earlier combination named all its bits already.
    bool alreadyNamed = flag.value != 0 && (covered & flag.value) == flag.value;
    // Once one setting of a field has been named, later names under the same mask are skipped.
    bool fieldNamed = flag.IsField() && (covered & flag.mask) == flag.mask;
    if (alreadyNamed || fieldNamed) continue;
    decoded.names.emplace_back(flag.name);
    covered |= flag.IsField() ? flag.mask : flag.value;
  }
  // The remainder is the bits of the word inside the table's domain that no named flag covered. A
  // window word's low bits never show up here.
  decoded.remainder = word & table.domain & ~covered;
  return decoded;
}

uint32_t WithFlag(const StyleFlag& flag, uint32_t word, bool on) {
  // Turning a flag on clears its mask and then sets its value; for a plain flag this just adds its
  // bits.
  if (on) return (word & ~flag.mask) | flag.value;
  // A field is cleared only when this very setting is the current one, so turning off BS_CHECKBOX
  // on a push button leaves the word as it is.
  if (flag.IsField()) return flag.IsSetIn(word) ? word & ~flag.mask : word;
  return word & ~flag.value;
}

std::optional<NamedFlag> FindFlag(std::string_view className, std::string_view name) {
  // Tables are searched in this order and the first name found wins; null entries, for classes
  // with no control or extended table, are skipped. The table's word is returned with the flag, so
  // the caller knows which word to change.
  const StyleTable* tables[] = {&kWindowTable, ControlStylesFor(className), &kExtendedTable,
                                ControlExtendedStylesFor(className)};
  for (const StyleTable* table : tables) {
    if (!table) continue;
    for (const StyleFlag& flag : table->flags)
      if (SameIgnoringCase(flag.name, name)) return NamedFlag{table->word, &flag};
  }
  return std::nullopt;
}

std::string HexWord(uint32_t word) {
  char buffer[16];
  // Always eight upper-case hex digits, so 0x10 gives "0x00000010".
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(word));
  return buffer;
}

std::string NamesText(const DecodedWord& decoded) {
  std::string text;
  for (const std::string& name : decoded.names) {
    if (!text.empty()) text += " | ";
    text += name;
  }
  if (decoded.remainder != 0) {
    char buffer[16];
    // Here the remainder is unpadded, so 0x8 prints as "0x8", unlike the eight-digit HexWord form.
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(decoded.remainder));
    if (!text.empty()) text += " | ";
    text += buffer;
  }
  return text;
}

std::string_view SystemColourName(uint64_t background) {
  // A background value is a colour index plus one, so 0 and anything above the table's 31 entries
  // return an empty view.
  if (background == 0 || background > std::size(kSystemColours)) return {};
  return kSystemColours[background - 1];
}

ClassKind ClassKindOf(std::string_view className, uint32_t classStyle) {
  // A system class name wins whatever the style; otherwise the CS_GLOBALCLASS bit decides between
  // global and local.
  for (std::string_view system : kSystemClasses)
    if (SameIgnoringCase(system, className)) return ClassKind::System;
  constexpr uint32_t kGlobalClass = 0x4000;
  return (classStyle & kGlobalClass) ? ClassKind::Global : ClassKind::Local;
}

}  // namespace quilbo::styles
