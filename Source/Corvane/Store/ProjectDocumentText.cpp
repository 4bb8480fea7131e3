#include "Corvane/Store/ProjectDocumentText.h"

#include <charconv>
#include <cmath>

namespace CorvaneStore
{
namespace
{
constexpr int indentSize = 2;

void writeSpaces(juce::OutputStream& out, int count)
{
    out.writeRepeatedByte(' ', static_cast<size_t>(count));
}

void writeEscapedChar(juce::OutputStream& out, unsigned short value)
{
    out << "\\u" << juce::String::toHexString(static_cast<int>(value)).paddedLeft('0', 4);
}

// The escapes of JUCE's writer, so texts hash alike whichever writer made them.
void writeString(juce::OutputStream& out, juce::String::CharPointerType t)
{
    for (;;)
    {
        const auto c = t.getAndAdvance();
        switch (c)
        {
        case 0:
            return;
        case '\"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\a':
            out << "\\a";
            break;
        case '\b':
            out << "\\b";
            break;
        case '\f':
            out << "\\f";
            break;
        case '\t':
            out << "\\t";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\n':
            out << "\\n";
            break;
        default:
            if (c >= 32 && c < 127)
            {
                out << static_cast<char>(c);
            }
            else if (juce::CharPointer_UTF16::getBytesRequiredFor(c) > 2)
            {
                juce::CharPointer_UTF16::CharType chars[2];
                juce::CharPointer_UTF16 utf16(chars);
                utf16.write(c);
                for (int i = 0; i < 2; ++i)
                    writeEscapedChar(out, static_cast<unsigned short>(chars[i]));
            }
            else
            {
                writeEscapedChar(out, static_cast<unsigned short>(c));
            }
            break;
        }
    }
}

void write(juce::OutputStream& out, const juce::var& v, int indent, bool oneLine);

void writeArray(juce::OutputStream& out, const juce::Array<juce::var>& array, int indent, bool oneLine)
{
    out << '[';
    if (!array.isEmpty())
    {
        if (!oneLine)
            out << juce::newLine;
        for (int i = 0; i < array.size(); ++i)
        {
            if (!oneLine)
                writeSpaces(out, indent + indentSize);
            write(out, array.getReference(i), indent + indentSize, oneLine);
            if (i < array.size() - 1)
            {
                if (oneLine)
                    out << ", ";
                else
                    out << ',' << juce::newLine;
            }
            else if (!oneLine)
            {
                out << juce::newLine;
            }
        }
        if (!oneLine)
            writeSpaces(out, indent);
    }
    out << ']';
}

void writeObject(juce::OutputStream& out, juce::DynamicObject& object, int indent, bool oneLine)
{
    out << '{';
    if (!oneLine)
        out << juce::newLine;
    const auto& properties = object.getProperties();
    const int count = properties.size();
    for (int i = 0; i < count; ++i)
    {
        if (!oneLine)
            writeSpaces(out, indent + indentSize);
        out << '"';
        writeString(out, properties.getName(i).toString().getCharPointer());
        out << "\": ";
        write(out, properties.getValueAt(i), indent + indentSize, oneLine);
        if (i < count - 1)
        {
            if (oneLine)
                out << ", ";
            else
                out << ',' << juce::newLine;
        }
        else if (!oneLine)
        {
            out << juce::newLine;
        }
    }
    if (!oneLine)
        writeSpaces(out, indent);
    out << '}';
}

void write(juce::OutputStream& out, const juce::var& v, int indent, bool oneLine)
{
    if (v.isString())
    {
        out << '"';
        writeString(out, v.toString().getCharPointer());
        out << '"';
    }
    else if (v.isVoid())
        out << "null";
    else if (v.isUndefined())
        out << "undefined";
    else if (v.isBool())
        out << (static_cast<bool>(v) ? "true" : "false");
    else if (v.isInt())
        out << juce::String(static_cast<int>(v));
    else if (v.isInt64())
        out << juce::String(static_cast<juce::int64>(v));
    else if (v.isDouble())
        out << formatDocumentNumber(static_cast<double>(v));
    else if (v.isArray())
        writeArray(out, *v.getArray(), indent, oneLine);
    else if (auto* object = v.getDynamicObject())
        writeObject(out, *object, indent, oneLine);
    else if (v.isObject() || v.isMethod() || v.isBinaryData())
        out << "null"; // no JSON form; JUCE asserts here
    else
        out << v.toString();
}
} // namespace

juce::String formatDocumentNumber(double value)
{
    if (!std::isfinite(value))
        return "null";

    // Locale-independent, and exactly 15 significant digits at most.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    // Keep reals recognisable as reals, as JUCE's writer does ("120.0").
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return juce::String(text);
}

juce::String projectDocumentToText(const juce::var& document, bool allOnOneLine)
{
    juce::MemoryOutputStream out(1024);
    write(out, document, 0, allOnOneLine);
    return out.toUTF8();
}
} // namespace CorvaneStore
