/*
 * Turns error numbers into VBScript's standard texts and throws the exceptions that carry them. A
 * number given to throwError goes into a ScriptError, whose constructor looks up its description
 * in a hash table filled from a static list on first use. HRESULTs take a separate step:
 * errorNumberOfHresult reduces the ones it knows to the short numbers that the text table is keyed
 * by, so it has to run before a description is looked up. The table is the only shared state and
 * is not changed once built.
 */
#include "platform/vbscript/vbserrors.h"

#include <QHash>

namespace vbs {

// The extern declarations in the header give these two constants external linkage; without them a
// const at namespace scope would be private to this translation unit. Every ScriptError built
// without a source of its own carries the first one.
const char* const kRuntimeErrorSource = "Microsoft VBScript runtime error";
const char* const kCompilationErrorSource = "Microsoft VBScript compilation error";

namespace {

struct ErrorText {
    std::int32_t number;
    const char* text;
};

// The order is free, since lookups go through a hash, but each number should appear once: a later
// duplicate would silently replace the earlier text. The same text under two numbers is fine, as
// with 501 and 5008.
const ErrorText kErrorTexts[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {17, "Can't perform requested operation"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable not set"},
    {92, "For loop not initialized"},
    {94, "Invalid use of Null"},
    {322, "Can't create necessary temporary file"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {430, "Class doesn't support Automation"},
    {432, "File name or class name not found during Automation operation"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {451, "Object not a collection"},
    {453, "Specified DLL function not found"},
    {455, "Code resource lock error"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses an Automation type not supported in VBScript"},
    {462, "The remote server machine does not exist or is unavailable"},
    {481, "Invalid picture"},
    {500, "Variable is undefined"},
    {501, "Illegal assignment"},
    {502, "Object not safe for scripting"},
    {503, "Object not safe for initializing"},
    {504, "Object not safe for creating"},
    {505, "Invalid or unqualified reference"},
    {506, "Class not defined"},
    {507, "An exception occurred"},
    {5008, "Illegal assignment"},
    {5017, "Syntax error in regular expression"},
    {5018, "Unexpected quantifier"},
    {5019, "Expected ']' in regular expression"},
    {5020, "Expected ')' in regular expression"},
    {5021, "Invalid range in character set"},
    {32811, "Element not found"},
    {1001, "Out of memory"},
    {1002, "Syntax error"},
    {1003, "Expected ':'"},
    {1005, "Expected '('"},
    {1006, "Expected ')'"},
    {1007, "Expected ']'"},
    {1010, "Expected identifier"},
    {1011, "Expected '='"},
    {1012, "Expected 'If'"},
    {1013, "Expected 'To'"},
    {1014, "Expected 'End'"},
    {1015, "Expected 'Function'"},
    {1016, "Expected 'Sub'"},
    {1017, "Expected 'Then'"},
    {1018, "Expected 'Wend'"},
    {1019, "Expected 'Loop'"},
    {1020, "Expected 'Next'"},
    {1021, "Expected 'Case'"},
    {1022, "Expected 'Select'"},
    {1023, "Expected expression"},
    {1024, "Expected statement"},
    {1025, "Expected end of statement"},
    {1026, "Expected integer constant"},
    {1027, "Expected 'While' or 'Until'"},
    {1028, "Expected 'While,' 'Until,' or end of statement"},
    {1029, "Expected 'With'"},
    {1030, "Identifier too long"},
    {1031, "Invalid number"},
    {1032, "Invalid character"},
    {1033, "Unterminated string constant"},
    {1034, "Unterminated comment"},
    {1037, "Invalid use of 'Me' keyword"},
    {1038, "'loop' without 'do'"},
    {1039, "Invalid 'exit' statement"},
    {1040, "Invalid 'for' loop control variable"},
    {1041, "Name redefined"},
    {1042, "Must be first statement on the line"},
    {1043, "Cannot assign to non-ByVal argument"},
    {1044, "Cannot use parentheses when calling a Sub"},
    {1045, "Expected literal constant"},
    {1046, "Expected 'In'"},
    {1047, "Expected 'Class'"},
    {1048, "Must be defined inside a Class"},
    {1049, "Expected Let or Set or Get in property declaration"},
    {1050, "Expected 'Property'"},
    {1051, "Number of arguments must be consistent across properties specification"},
    {1052, "Cannot have multiple default property/method in a Class"},
    {1053, "Class initialize or terminate do not have arguments"},
    {1054, "Property set or let must have at least one argument"},
    {1055, "Unexpected 'Next'"},
    {1056, "'Default' can be specified only on 'Property Get' or 'Function' or 'Sub'"},
    {1057, "'Default' specification must also specify 'Public'"},
    {1058, "'Default' specification can only be on Property Get"},
    {1090, "Expression too long or too deeply nested"},
    {1091, "Blocks nested too deeply"},
};

const QHash<std::int32_t, QString>& errorTable()
{
    // Built by the first caller and kept until the program ends; C++ runs the initializer of a
    // local static once, even if threads race to it.
    static const QHash<std::int32_t, QString> table = [] {
        QHash<std::int32_t, QString> t;
        // The texts are read as Latin-1, one byte per character, so a non-ASCII character typed
        // into the list as UTF-8 would come out as several wrong ones.
        for (const auto& e : kErrorTexts)
            t.insert(e.number, QString::fromLatin1(e.text));
        return t;
    }();
    return table;
}

} // namespace

// Looks up exactly the number given. The raw HRESULT 0x800A000D finds no entry and gets the
// fallback text, while its converted form 13 gives "Type mismatch".
QString errorDescription(std::int32_t number)
{
    const auto& t = errorTable();
    auto it = t.constFind(number);
    if (it != t.constEnd())
        return *it;
    return QStringLiteral("Unknown runtime error");
}

bool isCompilationError(std::int32_t number)
{
    // A plain range test, independent of the table: an unlisted number such as 1004 counts too, as
    // do the engine's own 1090 and 1091, while the regular expression errors from 5017 on do not.
    return number >= 1001 && number <= 1099;
}

// Short numbers such as 13 match neither the facility test nor the list and come back unchanged,
// so converting twice does no harm.
std::int32_t errorNumberOfHresult(std::int32_t hresult)
{
    // Unsigned, because these codes have the top bit set and would be negative as an int32. For
    // 0x800A000D the upper half matches 0x800A0000 and the lower half gives 13. A lower half of 0
    // is excluded, so 0x800A0000 itself is returned as it came rather than as error number 0.
    const auto hr = static_cast<std::uint32_t>(hresult);
    // FACILITY_CONTROL: VBScript's own errors as HRESULTs.
    if ((hr & 0xFFFF0000u) == 0x800A0000u && (hr & 0xFFFFu) != 0)
        return std::int32_t(hr & 0xFFFFu);
    struct Known {
        std::uint32_t hresult;
        std::int32_t number;
    };
    // Several codes may share a number (0x80020003 and 0x80020006 both become 438), so the mapping
    // cannot be reversed.
    static const Known known[] = {
        {0x8007000Eu, err::OutOfMemory},          // E_OUTOFMEMORY
        {0x80070057u, err::InvalidProcedureCall}, // E_INVALIDARG
        {0x80070005u, 70},                        // E_ACCESSDENIED: Permission denied
        {0x80004001u, err::NoSuchAction},         // E_NOTIMPL
        {0x80004002u, err::ClassNoAutomation},    // E_NOINTERFACE
        {0x80020003u, err::NoSuchMember},         // DISP_E_MEMBERNOTFOUND
        {0x80020004u, 448},                       // DISP_E_PARAMNOTFOUND
        {0x80020005u, err::TypeMismatch},         // DISP_E_TYPEMISMATCH
        {0x80020006u, err::NoSuchMember},         // DISP_E_UNKNOWNNAME
        {0x80020007u, err::NoNamedArguments},     // DISP_E_NONAMEDARGS
        {0x80020008u, 458},                       // DISP_E_BADVARTYPE
        {0x8002000Au, err::Overflow},             // DISP_E_OVERFLOW
        {0x8002000Bu, err::SubscriptOutOfRange},  // DISP_E_BADINDEX
        {0x8002000Du, err::ArrayFixedOrLocked},   // DISP_E_ARRAYISLOCKED
        {0x8002000Eu, err::WrongArgumentCount},   // DISP_E_BADPARAMCOUNT
        {0x8002000Fu, err::ArgumentNotOptional},  // DISP_E_PARAMNOTOPTIONAL
        {0x80020012u, err::DivisionByZero},       // DISP_E_DIVBYZERO
    };
    for (const Known& k : known)
        if (k.hresult == hr)
            return k.number;
    return hresult;
}

// The description is fixed here from the number; setName later changes only what fullDescription
// appends.
ScriptError::ScriptError(std::int32_t number, QString name)
    : m_number(number)
    , m_description(errorDescription(number))
    , m_source(QString::fromLatin1(kRuntimeErrorSource))
    , m_name(std::move(name))
{
}

// Takes the texts as given, without consulting the table, so the number need not be a listed one.
// The name stays empty until setName is called.
ScriptError::ScriptError(std::int32_t number, QString description, QString source)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
{
}

// Error 500 with the name x gives "Variable is undefined: 'x'"; without a name no colon or quotes
// are added.
QString ScriptError::fullDescription() const
{
    if (m_name.isEmpty())
        return m_description;
    return m_description + QStringLiteral(": '") + m_name + QLatin1Char('\'');
}

// Must leave by exception on every path: it is declared noreturn, and callers such as
// ArrayRep::offset1 rely on it to stop before an invalid index is used.
void throwError(std::int32_t number)
{
    throw ScriptError(number);
}

void throwError(std::int32_t number, const QString& name)
{
    throw ScriptError(number, name);
}

} // namespace vbs
