/*
 * Builds the what() text once, as "source: description", when the error is constructed.
 */
#include "travinelerror.h"

// m_what reads the members because the parameters are already moved from, so it must stay declared
// after them.
TravinelError::TravinelError(int userCode, QString source, QString description)
    : m_userCode(userCode), m_source(std::move(source)), m_description(std::move(description)),
      m_what((m_source + QStringLiteral(": ") + m_description).toStdString())
{
}
