#pragma once
// A failure that a step passes over on purpose (the step's result still stands)
// goes to the log, standard error, with what was being done.
#include <QString>

#include <exception>

void logPassedOverFailure(const QString& doing, const std::exception& error);
