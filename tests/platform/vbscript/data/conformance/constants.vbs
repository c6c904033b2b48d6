' The vb... constants.
ok vbCr = Chr(13) And vbLf = Chr(10) And vbCrLf = Chr(13) & Chr(10), "line ends"
ok vbNewLine = vbCrLf, "vbNewLine"
ok vbTab = Chr(9) And vbNullChar = Chr(0) And vbFormFeed = Chr(12) And vbVerticalTab = Chr(11), "control characters"
ok vbNullString = "" And Len(vbNullString) = 0, "vbNullString"
ok vbTrue = -1 And vbFalse = 0 And vbUseDefault = -2, "tristate"
ok vbBinaryCompare = 0 And vbTextCompare = 1 And vbDatabaseCompare = 2, "comparison"
ok vbObjectError = -2147221504, "vbObjectError"
ok vbBlack = 0 And vbRed = 255 And vbGreen = 65280 And vbBlue = 16711680 And vbWhite = 16777215, "colours"
ok vbYellow = 65535 And vbMagenta = 16711935 And vbCyan = 16776960, "more colours"
ok RGB(255, 0, 0) = vbRed And RGB(1, 2, 3) = 197121, "RGB"
ok vbSunday = 1 And vbSaturday = 7 And vbUseSystemDayOfWeek = 0, "days"
ok vbFirstJan1 = 1 And vbFirstFourDays = 2 And vbFirstFullWeek = 3 And vbUseSystem = 0, "weeks"
ok vbGeneralDate = 0 And vbLongDate = 1 And vbShortDate = 2 And vbLongTime = 3 And vbShortTime = 4, "date formats"
ok vbOKOnly = 0 And vbOKCancel = 1 And vbAbortRetryIgnore = 2 And vbYesNoCancel = 3 And vbYesNo = 4 And vbRetryCancel = 5, "buttons"
ok vbCritical = 16 And vbQuestion = 32 And vbExclamation = 48 And vbInformation = 64, "icons"
ok vbDefaultButton2 = 256 And vbDefaultButton4 = 768 And vbSystemModal = 4096, "MsgBox options"
ok vbOK = 1 And vbCancel = 2 And vbAbort = 3 And vbRetry = 4 And vbIgnore = 5 And vbYes = 6 And vbNo = 7, "answers"
ok vbEmpty = 0 And vbNull = 1 And vbInteger = 2 And vbLong = 3 And vbSingle = 4 And vbDouble = 5, "VarType 1"
ok vbCurrency = 6 And vbDate = 7 And vbString = 8 And vbObject = 9 And vbError = 10 And vbBoolean = 11, "VarType 2"
ok vbVariant = 12 And vbDataObject = 13 And vbDecimal = 14 And vbByte = 17 And vbArray = 8192, "VarType 3"
' User constants.
Const Greeting = "hi", Answer = 42
Private Const Negative = -7
ok Greeting = "hi" And Answer = 42 And Negative = -7, "Const"
Sub UsesConst()
    Const Local = 3
    ok Local + Answer = 45, "local and global constants"
End Sub
UsesConst
Dim v
On Error Resume Next
vbCrLf = "x"
ok Err.Number = 501, "assigning a built-in constant: " & Err.Number
Err.Clear
Answer = 1
ok Err.Number = 501 And Answer = 42, "assigning a constant"
ok ScriptEngine = "VBScript" And ScriptEngineMajorVersion = 5 And ScriptEngineMinorVersion = 8, "engine version"
ok GetLocale = 1033, "locale"
ok ScriptEngineBuildVersion > 0, "build version"
ok SetLocale(1031) = 1033 And GetLocale = 1033, "only the US English forms exist"
Err.Clear
v = GetObject("x")
ok Err.Number = 429, "GetObject cannot reach other programs: " & Err.Number
