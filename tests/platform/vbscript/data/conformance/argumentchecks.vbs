' Argument checks in VBScript's order: the other arguments are checked before a
' Null gives Null, and a Null that an argument does not take before the values; the
' compare argument of InStr, InStrRev, Split and Replace is 0 or 1; InStrRev, MonthName
' and the Format functions take no Null.
Sub ExpectError(text, number)
    On Error Resume Next
    Dim v
    v = Eval(text)
    ok Err.Number = number, text & " raises " & number & ": " & Err.Number
End Sub
Sub ExpectNull(text)
    On Error Resume Next
    Dim v
    v = 0
    v = Eval(text)
    ok Err.Number = 0 And IsNull(v), text & " is Null: " & Err.Number
End Sub

' Strings.
ExpectError "Mid(Null, 0)", 5
ExpectError "Mid(Null, 1, -1)", 5
ExpectError "Mid(Null, Null)", 94
ExpectNull "Mid(Null, 2)"
ExpectNull "Mid(Null, 2, 3)"
ExpectError "Mid(""test"", 0, Null)", 94
ExpectError "Mid(""test"", Null, -1)", 94
ExpectError "InStrRev(Null, ""a"", 0)", 94
ExpectError "InStrRev(""abc"", Null, -2)", 94
ExpectError "InStrRev(Null, ""a"", -1, 5)", 94
ExpectError "InStrRev(Null, ""a"")", 94
ExpectError "InStrRev(""abcd"", Null, 2, 0)", 94
ExpectError "InStrRev(""abcd"", Null, 2, 1)", 94
ExpectError "InStrRev(""abcd"", ""c"", 0)", 5
ExpectError "Right(Null, -1)", 5
ExpectError "Right(Null, Null)", 94
ExpectNull "Right(Null, 2)"
ExpectError "InStr(1, ""abc"", ""b"", 5)", 5
ExpectError "InStr(1, Null, ""b"", 2)", 5
ExpectNull "InStr(1, Null, ""b"", 1)"
ExpectError "InStrRev(""abc"", ""b"", -1, 5)", 5
ExpectError "Split(""a,b"", "","", -1, 5)", 5
ExpectError "Replace(""abc"", ""b"", ""x"", 1, -1, 5)", 5
ExpectError "Replace(""abc"", ""b"", ""x"", 1, -1, -1)", 5
ok InStr(1, "aBc", "b", 1) = 2 And InStrRev("aBc", "b", -1, 1) = 2, "compare 1 is text compare"
ok UBound(Split("aXbxc", "x", -1, 1)) = 2 And Replace("aXb", "x", "-", 1, -1, 1) = "a-b", "Split and Replace with compare 1"

' Dates.
ExpectNull "DateAdd(""d"", 1, Null)"
ExpectError "DateAdd(""x"", 1, Null)", 5
ExpectError "DateAdd(""d"", Null, Null)", 94
ExpectNull "Weekday(Null)"
ExpectNull "Weekday(Null, 2)"
ExpectError "Weekday(Null, 9)", 5
ExpectError "Weekday(Null, Null)", 94
ExpectError "MonthName(Null)", 94
ExpectError "MonthName(13)", 5
ExpectError "MonthName(0, True)", 5
ExpectError "MonthName(Null, ""maybe"")", 13
ok MonthName(2) = "February" And MonthName(2, True) = "Feb", "MonthName"

' Format functions.
ExpectError "FormatNumber(Null)", 13
ExpectError "FormatCurrency(Null)", 13
ExpectError "FormatPercent(Null)", 13
ExpectError "FormatDateTime(Null)", 13


' Randomize is a statement: its value is a Type mismatch.
ExpectError "Randomize(0)", 13
Sub RandomizeValue()
    On Error Resume Next
    Dim x
    x = 1
    x = Randomize(0)
    ok Err.Number = 13 And x = 1, "x = Randomize(0) raises 13: " & Err.Number
End Sub
RandomizeValue
