#pragma once
// Error numbers and their standard texts, and the exception that carries a
// run-time error through the interpreter.
#include <QString>

#include <cstdint>
#include <exception>

namespace vbs {

namespace err {
enum : std::int32_t {
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    ArrayFixedOrLocked = 10,
    DivisionByZero = 11,
    TypeMismatch = 13,
    OutOfStringSpace = 14,
    OutOfStackSpace = 28,
    SubNotDefined = 35,
    ObjectVariableNotSet = 91,
    ForLoopNotInitialized = 92,
    InvalidUseOfNull = 94,
    ObjectRequired = 424,
    CannotCreateObject = 429,
    ClassNoAutomation = 430,
    NoSuchMember = 438,
    NoSuchAction = 445,
    NoNamedArguments = 446,
    ArgumentNotOptional = 449,
    WrongArgumentCount = 450,
    NotACollection = 451,
    KeyAlreadyExists = 457,
    VariableUndefined = 500,
    IllegalAssignment = 501,
    NotSafeForScripting = 502,
    InvalidReference = 505,
    ClassNotDefined = 506,
    RegexSyntax = 5017,
    RegexQuantifier = 5018,
    RegexBracket = 5019,
    RegexParen = 5020,
    RegexRange = 5021,
    ElementNotFound = 32811,

    // Compilation errors.
    OutOfMemoryCompile = 1001,
    SyntaxError = 1002,
    ExpectedColon = 1003,
    ExpectedLParen = 1005,
    ExpectedRParen = 1006,
    ExpectedIdentifier = 1010,
    ExpectedEquals = 1011,
    ExpectedIf = 1012,
    ExpectedTo = 1013,
    ExpectedEnd = 1014,
    ExpectedFunction = 1015,
    ExpectedSub = 1016,
    ExpectedThen = 1017,
    ExpectedWend = 1018,
    ExpectedLoop = 1019,
    ExpectedNext = 1020,
    ExpectedCase = 1021,
    ExpectedSelect = 1022,
    ExpectedExpression = 1023,
    ExpectedStatement = 1024,
    ExpectedEndOfStatement = 1025,
    ExpectedIntegerConstant = 1026,
    ExpectedWhileUntil = 1027,
    ExpectedWhileUntilEnd = 1028,
    ExpectedWith = 1029,
    IdentifierTooLong = 1030,
    InvalidNumber = 1031,
    InvalidCharacter = 1032,
    UnterminatedString = 1033,
    InvalidMe = 1037,
    LoopWithoutDo = 1038,
    InvalidExit = 1039,
    InvalidForVariable = 1040,
    NameRedefined = 1041,
    MustBeFirstStatement = 1042,
    CannotAssignToNonByVal = 1043,
    ParenthesesInSubCall = 1044,
    ExpectedLiteral = 1045,
    ExpectedIn = 1046,
    ExpectedClass = 1047,
    MustBeInsideClass = 1048,
    ExpectedLetSetGet = 1049,
    ExpectedProperty = 1050,
    InconsistentPropertyArgs = 1051,
    MultipleDefaults = 1052,
    InitTerminateArgs = 1053,
    PropertyNeedsArgument = 1054,
    UnexpectedNext = 1055,
    DefaultOnlyOnProcedures = 1056,
    DefaultMustBePublic = 1057,
    DefaultOnlyPropertyGet = 1058,
    // The engine's own bounds (no VBScript number).
    ExpressionTooComplex = 1090,
    NestingTooDeep = 1091,
};
} // namespace err

// vbObjectError: the base of errors that objects define.
constexpr std::int32_t kObjectErrorBase = static_cast<std::int32_t>(0x80040000u);

// The standard text of an error number; "Unknown runtime error" when there is none.
QString errorDescription(std::int32_t number);
bool isCompilationError(std::int32_t number);
// The VBScript error number of an HRESULT that VBScript knows (E_OUTOFMEMORY is 7,
// 0x800A000D is 13); other numbers unchanged.
std::int32_t errorNumberOfHresult(std::int32_t hresult);

extern const char* const kRuntimeErrorSource;     // "Microsoft VBScript runtime error"
extern const char* const kCompilationErrorSource; // "Microsoft VBScript compilation error"

// A run-time error on its way to the nearest error handler. `name` is the item the
// error concerns (a variable, a member); the host's report appends it in quotes,
// while the script's Err object shows the plain description.
class ScriptError : public std::exception {
public:
    explicit ScriptError(std::int32_t number, QString name = {});
    // An error with its own description and source (Err.Raise, host objects).
    ScriptError(std::int32_t number, QString description, QString source);

    std::int32_t number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString helpFile;
    std::int32_t helpContext = 0;
    // Where it was raised (line and column from 1), set by the innermost frame.
    bool located = false;
    int line = 0;
    int column = 0;
    // The description with the item name, as the host shows it.
    QString fullDescription() const;
    const char* what() const noexcept override { return "VBScript runtime error"; }

private:
    std::int32_t m_number;
    QString m_description;
    QString m_source;
    QString m_name;
};

[[noreturn]] void throwError(std::int32_t number);
[[noreturn]] void throwError(std::int32_t number, const QString& name);

} // namespace vbs
