/*
 * Builds the member tables through which VBScript reaches the file classes. Each constructor first
 * creates its m_file with the host's shared file context and an error sink, then registers lambdas
 * that read the call's arguments by position and forward them to m_file. An error passed to the
 * sink ends in ScriptHost::setScriptCommandError, which records it and stops the run.
 */
#include "scripting/scriptfileobjects.h"

#include "scripting/scripthost.h"

namespace {

// The help ids travel with the error sink into ScriptRunError::helpContext.
constexpr int kHelpFileInput = 69;
constexpr int kHelpFileOutput = 70;

using P = vbs::HostParam;
using T = vbs::ParamType;
using V = vbs::Variant;

// The sink can be called long after this function has returned, so the name and the id are
// captured by value. The host is captured by reference and has to outlive the sink.
ScriptFileBase::ErrorSink errorsOf(ScriptHost& host, const QString& objectName, int helpId)
{
    return [&host, objectName, helpId](const QString& method, const QString& message) {
        host.setScriptCommandError(objectName, method, helpId, message);
    };
}

P text(const char* name, const QString& value = QString())
{
    return P::optionalParam(QString::fromLatin1(name), T::String, V(value));
}

} // namespace

// The lambdas keep a reference to the file, so it must live as long as they can be called. Both
// callers pass their own m_file, which as a member is constructed before the constructor body
// runs.
void ScriptFileObject::addCommonMembers(ScriptFileBase& file, const QString& defaultCaption)
{
    // With every parameter optional, a bare Dialog call still finds three strings: the caption of
    // its kind, an empty path and kAllFilesFilter.
    addMethod(QStringLiteral("Dialog"),
              {text("caption", defaultCaption), text("defaultPath"), text("fileFilter", ScriptFileBase::kAllFilesFilter)},
              [&file](vbs::HostCall& c) { return V(file.Dialog(c.string(0), c.string(1), c.string(2))); });
    addMethod(QStringLiteral("FileExists"), {P::required(QStringLiteral("filePathName"), T::String)},
              [&file](vbs::HostCall& c) { return V(file.FileExists(c.string(0))); });
    addProperty(QStringLiteral("IsOpen"), {}, [&file](vbs::HostCall&) { return V(file.IsOpen()); });
}

ScriptFileInput::ScriptFileInput(ScriptHost& host)
    : ScriptFileObject(QStringLiteral("clScriptFileInput")),
      m_file(host.fileContext(), errorsOf(host, QStringLiteral("FileInput"), kHelpFileInput))
{
    addCommonMembers(m_file, QStringLiteral("Open File"));
    addMethod(QStringLiteral("CloseFile"), {}, [this](vbs::HostCall&) {
        m_file.CloseFile();
        return V();
    });
    addMethod(QStringLiteral("OpenFile"),
              {P::required(QStringLiteral("filePathName"), T::String),
               P::optionalParam(QStringLiteral("rawData"), T::Boolean, V(false))},
              [this](vbs::HostCall& c) {
                  m_file.OpenFile(c.string(0), c.boolean(1));
                  return V();
              });
    // The cast keeps the low eight bits, so the script gets a Byte Variant from 0 to 255.
    addMethod(QStringLiteral("GetByte"), {},
              [this](vbs::HostCall&) { return V::byte(static_cast<std::uint8_t>(m_file.GetByte())); });
    addMethod(QStringLiteral("GetLine"), {}, [this](vbs::HostCall&) { return V(m_file.GetLine()); });
    addProperty(QStringLiteral("EndOfFile"), {}, [this](vbs::HostCall&) { return V(m_file.EndOfFile()); });
}

ScriptFileOutput::ScriptFileOutput(ScriptHost& host)
    : ScriptFileObject(QStringLiteral("clScriptFileOutput")),
      m_file(host.fileContext(), errorsOf(host, QStringLiteral("FileOutput"), kHelpFileOutput))
{
    addCommonMembers(m_file, QStringLiteral("Save File"));
    addMethod(QStringLiteral("CloseFile"), {}, [this](vbs::HostCall&) {
        m_file.CloseFile();
        return V();
    });
    addMethod(QStringLiteral("CreateFile"),
              {P::required(QStringLiteral("filePathName"), T::String),
               P::optionalParam(QStringLiteral("rawData"), T::Boolean, V(false)),
               P::optionalParam(QStringLiteral("appendData"), T::Boolean, V(false))},
              [this](vbs::HostCall& c) {
                  m_file.CreateFile(c.string(0), c.boolean(1), c.boolean(2));
                  return V();
              });
    addMethod(QStringLiteral("WriteByte"), {P::required(QStringLiteral("data"), T::Byte)}, [this](vbs::HostCall& c) {
        m_file.WriteByte(c[0].byteValue());
        return V();
    });
    // WriteLine "a" passes true for the line break; only an explicit False leaves it out.
    addMethod(QStringLiteral("WriteLine"),
              {P::required(QStringLiteral("data"), T::String),
               P::optionalParam(QStringLiteral("appendLineBreak"), T::Boolean, V(true))},
              [this](vbs::HostCall& c) {
                  m_file.WriteLine(c.string(0), c.boolean(1));
                  return V();
              });
}
