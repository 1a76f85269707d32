/*
 * Turns one recorded window message into named fields, and then into log text. Decode chooses
 * fields by message number: first the client mouse, non-client mouse and control-colour ranges,
 * then single messages. It reads the typed payload only when payloadKind says that kind was
 * captured. Fields collects the entries in order and Take hands them out. RecordLine and
 * RecordCells combine the record's header values with FieldsText of the decoded fields, either as
 * one line or as one cell per column. Window class names come from the caller's ClassOfWindow; an
 * empty function gives empty names.
 */
#include "portable/message_decode.h"

#include <algorithm>
#include <cstdio>

#include "portable/window_styles.h"

namespace quilbo::messages {

namespace {

// The message numbers decoding looks at.
enum : uint32_t {
  kCreate = 0x0001,
  kMove = 0x0003,
  kSize = 0x0005,
  kActivate = 0x0006,
  kSetFocus = 0x0007,
  kKillFocus = 0x0008,
  kSetText = 0x000C,
  kGetText = 0x000D,
  kShowWindow = 0x0018,
  kSetCursor = 0x0020,
  kGetMinMaxInfo = 0x0024,
  kWindowPosChanging = 0x0046,
  kWindowPosChanged = 0x0047,
  kNotify = 0x004E,
  kStyleChanging = 0x007C,
  kStyleChanged = 0x007D,
  kNcCreate = 0x0081,
  kNcCalcSize = 0x0083,
  kNcHitTest = 0x0084,
  kNcMouseFirst = 0x00A0,
  kNcMouseLast = 0x00AD,
  kKeyDown = 0x0100,
  kKeyUp = 0x0101,
  kChar = 0x0102,
  kDeadChar = 0x0103,
  kSysKeyDown = 0x0104,
  kSysKeyUp = 0x0105,
  kSysChar = 0x0106,
  kSysDeadChar = 0x0107,
  kCommand = 0x0111,
  kSysCommand = 0x0112,
  kTimer = 0x0113,
  kCtlColorFirst = 0x0132,
  kCtlColorLast = 0x0138,
  kMouseFirst = 0x0200,
  kMouseWheel = 0x020A,
  kXButtonDown = 0x020B,
  kXButtonDblClk = 0x020D,
  kMouseHWheel = 0x020E,
  kSizing = 0x0214,
  kMoving = 0x0216,
};

constexpr int32_t kStyleIndex = -16;  // GWL_STYLE; GWL_EXSTYLE is -20

// Low and High give the two 16-bit words as unsigned values.
uint32_t Low(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
uint32_t High(uint64_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }
// The signed forms reinterpret the word as int16_t, so 0xFFFF gives -1 and coordinates left of or
// above the origin stay negative.
int32_t SignedLow(uint64_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t SignedHigh(uint64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// Collects decoded fields in call order, which is the order FieldsText prints them in.
class Fields {
 public:
  void Number(std::string key, int64_t value) {
    fields_.push_back({std::move(key), false, value, {}});
  }
  void String(std::string key, std::string value) {
    fields_.push_back({std::move(key), true, 0, std::move(value)});
  }
  // A name when the table has one, else the number.
  void Named(std::string key, std::string_view name, int64_t value) {
    // An empty name from a table means the value is unknown, so the raw number is kept instead of
    // an empty text.
    if (name.empty())
      Number(std::move(key), value);
    else
      String(std::move(key), std::string(name));
  }
  void Point(int64_t x, int64_t y) {
    Number("x", x);
    Number("y", y);
  }
  void Rect(const PayloadRect& r) {
    Number("left", r.left);
    Number("top", r.top);
    Number("right", r.right);
    Number("bottom", r.bottom);
  }
  // Moving the vector out leaves the Fields empty. Decode calls Take once per message, as its last
  // step.
  DecodedFields Take() { return std::move(fields_); }

 private:
  DecodedFields fields_;
};

std::string CutText(const PayloadText& text, uint8_t flags) {
  // The recorded length may exceed what the payload holds, so only kPayloadTextChars units are
  // read. The kTextCut flag then adds the ellipsis.
  size_t count = std::min<size_t>(text.length, kPayloadTextChars);
  std::string utf8 = PayloadTextUtf8(text.chars, count);
  if (flags & kTextCut) utf8 += "\xE2\x80\xA6";  // …
  return utf8;
}

std::string StyleNames(uint32_t style, bool extended, std::string_view className) {
  // A zero style prints as "0" instead of an empty list.
  if (style == 0) return "0";
  if (extended) return styles::NamesText(styles::Decode(styles::ExtendedStyles(), style));
  // Window styles are decoded from the high 16 bits only. The low 16 bits depend on the control
  // class, so they use that class's table when there is one, or plain flag names otherwise.
  std::string text = styles::NamesText(styles::Decode(styles::WindowStyles(), style & 0xFFFF0000));
  std::string low;
  if (const styles::StyleTable* control = styles::ControlStylesFor(className))
    low = styles::NamesText(styles::Decode(*control, style & 0xFFFF));
  else if ((style & 0xFFFF) != 0)
    low = FlagNames({}, style & 0xFFFF);
  // Both parts give "high | low"; when the high part has no names, the low part stands alone.
  if (!low.empty()) text += (text.empty() ? "" : " | ") + low;
  return text;
}

void DecodeKey(Fields& f, const MessageRecord& r, bool character) {
  if (character) {
    // The character is a single UTF-16 unit; a lone surrogate half becomes U+FFFD in
    // PayloadTextUtf8.
    uint16_t unit = static_cast<uint16_t>(r.wParam);
    f.String("char", PayloadTextUtf8(&unit, 1));
    f.Number("code", static_cast<int64_t>(r.wParam));
  } else {
    f.Named("key", VirtualKeyName(static_cast<uint32_t>(r.wParam)), static_cast<int64_t>(r.wParam));
  }
  // The lParam of a key message holds the repeat count in bits 0-15, the scan code in 16-23, and
  // single flags in bits 24, 29, 30 and 31.
  f.Number("repeat", Low(r.lParam));
  f.Number("scan", (r.lParam >> 16) & 0xFF);
  f.Number("extended", (r.lParam >> 24) & 1);
  f.Number("alt", (r.lParam >> 29) & 1);
  f.Number("previous", (r.lParam >> 30) & 1);
  f.Number("up", (r.lParam >> 31) & 1);
}

}  // namespace

std::string PayloadTextUtf8(const uint16_t* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    // A high surrogate followed by a low one makes one code point. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // The code point is encoded in 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, and 4
    // otherwise.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string_view KindName(RecordKind kind) {
  switch (kind) {
    case RecordKind::Sent:
      return "sent";
    case RecordKind::Posted:
      return "posted";
    case RecordKind::Returned:
      return "returned";
  }
  // Reached only for a value outside the enumerators, which prints as "sent".
  return "sent";
}

DecodedFields Decode(const MessageRecord& r, const ClassOfWindow& classOf) {
  Fields f;
  const bool returned = r.kind == RecordKind::Returned;
  const auto& p = r.payload;
  const uint32_t m = r.message;
  // classOf may be empty; every class name is then the empty string.
  auto className = [&](uint64_t window) { return classOf ? classOf(window) : std::string(); };

  // The mouse range is tested before the switch, so every client mouse message, wheel and X-button
  // ones included, returns here.
  if (m >= kMouseFirst && m <= kMouseHWheel) {
    if (m == kMouseWheel || m == kMouseHWheel) {
      f.String("keys", FlagNames(MouseKeyFlags(), Low(r.wParam)));
      // The wheel delta is the signed high word of wParam, so 0xFF880000 gives -120.
      f.Number("delta", SignedHigh(r.wParam));
    } else if (m >= kXButtonDown && m <= kXButtonDblClk) {
      f.String("keys", FlagNames(MouseKeyFlags(), Low(r.wParam)));
      f.Number("button", High(r.wParam));
    } else {
      f.String("keys", FlagNames(MouseKeyFlags(), Low(r.wParam)));
    }
    f.Point(SignedLow(r.lParam), SignedHigh(r.lParam));
    return f.Take();
  }
  if (m >= kNcMouseFirst && m <= kNcMouseLast) {
    f.Named("hit", HitTestName(static_cast<int32_t>(r.wParam)), static_cast<int64_t>(r.wParam));
    f.Point(SignedLow(r.lParam), SignedHigh(r.lParam));
    return f.Take();
  }
  if (m >= kCtlColorFirst && m <= kCtlColorLast) {
    f.Number("dc", static_cast<int64_t>(r.wParam));
    f.Number("control", static_cast<int64_t>(r.lParam));
    return f.Take();
  }

  switch (m) {
    case kSize:
      f.Number("width", Low(r.lParam));
      f.Number("height", High(r.lParam));
      f.Named("type", SizeTypeName(static_cast<uint32_t>(r.wParam)),
              static_cast<int64_t>(r.wParam));
      break;
    case kMove:
      f.Point(SignedLow(r.lParam), SignedHigh(r.lParam));
      break;
    case kKeyDown:
    case kKeyUp:
    case kSysKeyDown:
    case kSysKeyUp:
      DecodeKey(f, r, false);
      break;
    case kChar:
    case kDeadChar:
    case kSysChar:
    case kSysDeadChar:
      DecodeKey(f, r, true);
      break;
    case kCommand: {
      f.Number("id", Low(r.wParam));
      const uint32_t code = High(r.wParam);
      // An lParam of 0 means no control sent it; a high word of 1 then marks an accelerator,
      // anything else a menu. Otherwise lParam is the control, and its class chooses how the code
      // is named.
      if (r.lParam == 0) {
        f.String("source", code == 1 ? "accelerator" : "menu");
      } else {
        ControlFamily from = FamilyOfClass(className(r.lParam));
        f.Named("code", CommandCodeName(code, from), code);
        f.Number("control", static_cast<int64_t>(r.lParam));
      }
      break;
    }
    case kNotify:
      // Without a captured header, only wParam is shown as the id.
      if (r.payloadKind == PayloadKind::NotifyHeader) {
        f.Number("from", static_cast<int64_t>(p.notify.from));
        f.Number("id", static_cast<int64_t>(p.notify.id));
        ControlFamily from = FamilyOfClass(className(p.notify.from));
        f.Named("code", NotifyCodeName(p.notify.code, from), p.notify.code);
      } else {
        f.Number("id", static_cast<int64_t>(r.wParam));
      }
      break;
    case kWindowPosChanging:
    case kWindowPosChanged:
      if (r.payloadKind == PayloadKind::WindowPos) {
        f.Point(p.windowPos.x, p.windowPos.y);
        f.Number("cx", p.windowPos.cx);
        f.Number("cy", p.windowPos.cy);
        f.String("flags", FlagNames(WindowPosFlags(), p.windowPos.flags));
        f.Number("after", static_cast<int64_t>(p.windowPos.insertAfter));
      }
      break;
    case kShowWindow:
      // Booleans are written as the numbers 0 and 1.
      f.Number("show", r.wParam != 0);
      f.Named("status", ShowWindowStatusName(static_cast<uint32_t>(r.lParam)),
              static_cast<int64_t>(r.lParam));
      break;
    case kActivate:
      f.Named("state", ActivateStateName(Low(r.wParam)), Low(r.wParam));
      f.Number("minimized", High(r.wParam) != 0);
      f.Number("other", static_cast<int64_t>(r.lParam));
      break;
    case kSetFocus:
      f.Number("previous", static_cast<int64_t>(r.wParam));
      break;
    case kKillFocus:
      f.Number("next", static_cast<int64_t>(r.wParam));
      break;
    case kSetText:
      if (r.payloadKind == PayloadKind::Text) f.String("text", CutText(p.text, r.flags));
      break;
    case kGetText:
      f.Number("max", static_cast<int64_t>(r.wParam));
      // The text is shown only on the returned record, after the receiver has filled the buffer.
      if (returned && r.payloadKind == PayloadKind::Text) f.String("text", CutText(p.text, r.flags));
      break;
    case kCreate:
    case kNcCreate:
      if (r.payloadKind == PayloadKind::CreateStruct) {
        const PayloadCreate& c = p.create;
        // A nonzero class atom is printed as a number; otherwise the captured name is used, cut to
        // kCreateClassChars units.
        if (c.classAtom != 0)
          f.Number("class", c.classAtom);
        else
          f.String("class",
                 PayloadTextUtf8(c.className, std::min<size_t>(c.classLength, kCreateClassChars)));
        f.String("name",
               PayloadTextUtf8(c.windowName, std::min<size_t>(c.nameLength, kCreateNameChars)));
        f.Point(c.x, c.y);
        f.Number("cx", c.cx);
        f.Number("cy", c.cy);
        // The style is decoded as a plain window style, with an empty class name.
        f.String("style", StyleNames(c.style, false, {}));
      }
      break;
    case kSysCommand: {
      const uint32_t command = static_cast<uint32_t>(r.wParam);
      f.Named("command", SystemCommandName(command), command);
      if ((command & 0xFFF0) != 0xF100)  // SC_KEYMENU carries a character, the rest a point
        f.Point(SignedLow(r.lParam), SignedHigh(r.lParam));
      break;
    }
    case kNcHitTest:
      f.Point(SignedLow(r.lParam), SignedHigh(r.lParam));
      // The hit-test area is the return value, so it appears only on the returned record.
      if (returned) f.Named("hit", HitTestName(static_cast<int32_t>(r.result)), r.result);
      break;
    case kSetCursor:
      f.Number("window", static_cast<int64_t>(r.wParam));
      // The low word is read as signed, so negative hit-test codes keep their sign. The high word
      // is a message number, named through MessageName.
      f.Named("hit", HitTestName(SignedLow(r.lParam)), SignedLow(r.lParam));
      f.String("mouse", MessageName(High(r.lParam)));
      break;
    case kTimer:
      f.Number("id", static_cast<int64_t>(r.wParam));
      if (r.lParam != 0) f.Number("callback", static_cast<int64_t>(r.lParam));
      break;
    case kGetMinMaxInfo:
      if (r.payloadKind == PayloadKind::MinMaxInfo) {
        const PayloadMinMax& mm = p.minMax;
        auto size = [&](const char* key, const PayloadPoint& point) {
          // Each point prints as one "XxY" text, for example "800x600" for x 800 and y 600.
          f.String(key, std::to_string(point.x) + "x" + std::to_string(point.y));
        };
        size("maxSize", mm.maxSize);
        size("maxPosition", mm.maxPosition);
        size("minTrack", mm.minTrackSize);
        size("maxTrack", mm.maxTrackSize);
      }
      break;
    case kStyleChanging:
    case kStyleChanged: {
      // Any index other than -16 is decoded as an extended style.
      const bool extended = static_cast<int32_t>(r.wParam) != kStyleIndex;
      f.String("which", extended ? "GWL_EXSTYLE" : "GWL_STYLE");
      if (r.payloadKind == PayloadKind::StyleStruct) {
        // The low style word depends on the control class, so the class of the window receiving
        // the message is looked up once for both styles.
        std::string cls = className(r.window);
        f.String("old", StyleNames(p.styles.oldStyle, extended, cls));
        f.String("new", StyleNames(p.styles.newStyle, extended, cls));
      }
      break;
    }
    case kSizing:
    case kMoving:
      f.Number("edge", static_cast<int64_t>(r.wParam));
      if (r.payloadKind == PayloadKind::Rect) f.Rect(p.rect);
      break;
    case kNcCalcSize:
      f.Number("validate", r.wParam != 0);
      if (r.payloadKind == PayloadKind::Rect) f.Rect(p.rect);
      break;
    default:
      break;
  }
  return f.Take();
}

std::string RecordLine(const MessageRecord& r, std::string_view name, const DecodedFields& fields) {
  char head[160];
  // Sequence, time, thread and window are written in decimal, each followed by a space. Four
  // 64-bit numbers need at most 84 bytes, well within 160.
  std::snprintf(head, sizeof head, "%llu %llu %u %llu ",
                static_cast<unsigned long long>(r.sequence),
                static_cast<unsigned long long>(r.timeMicroseconds),
                static_cast<unsigned>(r.thread), static_cast<unsigned long long>(r.window));
  std::string line = head;
  // Two spaces per depth level indent the kind and the name.
  line.append(2u * r.depth, ' ');
  line += KindName(r.kind);
  line += ' ';
  line += name;
  char parameters[80];
  // Both parameters are written in upper-case hex after "0x"; two 16-digit values and their labels
  // fit in 80 bytes.
  std::snprintf(parameters, sizeof parameters, " wParam=0x%llX lParam=0x%llX",
                static_cast<unsigned long long>(r.wParam),
                static_cast<unsigned long long>(r.lParam));
  line += parameters;
  // Only returned records show a result; the others omit the field.
  if (r.kind == RecordKind::Returned) line += " result=" + std::to_string(r.result);
  std::string decoded = FieldsText(fields);
  if (!decoded.empty()) line += ' ' + decoded;
  return line;
}

std::vector<std::string> RecordCells(const MessageRecord& r, std::string_view name,
                                     const DecodedFields& fields) {
  auto hex = [](uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return std::string(text);
  };
  std::vector<std::string> cells;
  cells.reserve(kRecordColumns);
  // The cells are, in order: sequence, time, window, name indented by depth, kind, wParam, lParam,
  // decoded fields and result. The result cell is empty unless the record is a returned one.
  cells.push_back(std::to_string(r.sequence));
  cells.push_back(std::to_string(r.timeMicroseconds));
  cells.push_back(std::to_string(r.window));
  cells.push_back(std::string(2u * r.depth, ' ') + std::string(name));
  cells.push_back(std::string(KindName(r.kind)));
  cells.push_back(hex(r.wParam));
  cells.push_back(hex(r.lParam));
  cells.push_back(FieldsText(fields));
  cells.push_back(r.kind == RecordKind::Returned ? std::to_string(r.result) : std::string());
  return cells;
}

std::string FieldsText(const DecodedFields& fields) {
  std::string out;
  for (const DecodedField& field : fields) {
    if (!out.empty()) out += ' ';
    out += field.key;
    out += '=';
    if (!field.isText) {
      out += std::to_string(field.number);
      continue;
    }
    // A text is written bare only when it is non-empty and holds no space, quote, backslash, CR,
    // LF, tab or '='. Otherwise it is quoted with backslash escapes, so an empty text prints as ""
    // and the key=value pairs can be split on spaces.
    const bool plain =
        !field.text.empty() && field.text.find_first_of(" \"\\\r\n\t=") == std::string::npos;
    if (plain) {
      out += field.text;
      continue;
    }
    out += '"';
    for (char c : field.text) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          out += c;
      }
    }
    out += '"';
  }
  return out;
}

}  // namespace quilbo::messages
