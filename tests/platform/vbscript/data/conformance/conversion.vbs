' The conversion functions and their errors.
ok CInt(2.5) = 2, "CInt rounds half to even (2.5)"
ok CInt(3.5) = 4, "CInt rounds half to even (3.5)"
ok CInt(-2.5) = -2, "CInt(-2.5)"
ok CInt("12") = 12, "CInt of text"
ok CInt(" 12 ") = 12, "CInt of text with blanks"
ok CInt("2.5") = 2, "CInt of decimal text"
ok CInt(True) = -1, "CInt(True)"
ok TypeName(CInt(1)) = "Integer", "CInt type"
ok CLng(2147483647.4) = 2147483647, "CLng near the limit"
ok CLng("&HFF") = 255, "CLng of hex text"
ok CLng("1,000") = 1000, "thousands separator"
ok TypeName(CLng(1)) = "Long", "CLng type"
ok CByte(255) = 255, "CByte(255)"
ok TypeName(CByte(1)) = "Byte", "CByte type"
ok CDbl("1.5E3") = 1500, "CDbl of exponent text"
ok CDbl("  -2.25 ") = -2.25, "CDbl of signed text"
ok TypeName(CSng(1.5)) = "Single", "CSng type"
ok CDbl(CSng(0.1)) <> 0.1, "a Single made Double shows its lower precision"
ok CStr(CSng(0.1)) = "0.1", "CStr of Single"
ok CCur(1.23456) = 1.2346, "CCur keeps four decimals"
ok TypeName(CCur(1)) = "Currency", "CCur type"
ok CStr(CCur(12.5)) = "12.5", "CStr of Currency"
ok CBool(1) = True, "CBool(1)"
ok CBool(0) = False, "CBool(0)"
ok CBool("True") = True, "CBool(""True"")"
ok CBool("false") = False, "CBool(""false"")"
ok CBool("5") = True, "CBool of numeric text"
ok CBool(Empty) = False, "CBool(Empty)"
ok CStr(123) = "123", "CStr(123)"
ok CStr(-1.5) = "-1.5", "CStr(-1.5)"
ok CStr(True) = "True", "CStr(True)"
ok CStr(Empty) = "", "CStr(Empty)"
ok CStr(1/3) = "0.333333333333333", "CStr(1/3)"
ok CStr(1E20) = "1E+20", "CStr(1E20)"
ok CStr(1.5E-7) = "1.5E-07", "CStr(1.5E-7)"
ok CStr(123456789012345) = "123456789012345", "15 digits"
ok CStr(1234567890123456) = "1.23456789012346E+15", "16 digits"
ok CStr(#1/15/2024#) = "1/15/2024", "CStr of a date"
ok CStr(#1/15/2024 2:05:09 PM#) = "1/15/2024 2:05:09 PM", "CStr of a date and time"
ok CStr(#14:05#) = "2:05:00 PM", "CStr of a time"
ok CDate("January 15, 2024") = #1/15/2024#, "CDate of a long date"
ok CDate("2024-01-15 14:30") = #1/15/2024 2:30:00 PM#, "CDate of ISO text"
ok CDate(45306) = #1/15/2024#, "CDate of a number"
ok CDbl(#1/1/1900#) = 2, "dates count days from 12/30/1899"
ok TypeName(CDate("1/1/2000")) = "Date", "CDate type"
' Implicit conversions.
ok "3" * "4" = 12, "texts in arithmetic"
ok 1 & 2 = "12", "numbers in &"
ok True & "" = "True", "Boolean in &"
ok Null & "x" = "x", "Null in & is empty"
ok IsNull(Null & Null), "Null & Null"
Dim v
On Error Resume Next
v = CInt(32768)
ok Err.Number = 6, "CInt(32768) overflows: " & Err.Number
Err.Clear
v = CInt("abc")
ok Err.Number = 13, "CInt(""abc"") type mismatch: " & Err.Number
Err.Clear
v = CByte(256)
ok Err.Number = 6, "CByte(256) overflows"
Err.Clear
v = CByte(-1)
ok Err.Number = 6, "CByte(-1) overflows"
Err.Clear
v = CLng(2147483648)
ok Err.Number = 6, "CLng overflows"
Err.Clear
v = CStr(Null)
ok Err.Number = 94, "CStr(Null) is Invalid use of Null: " & Err.Number
Err.Clear
v = CInt(Null)
ok Err.Number = 94, "CInt(Null)"
Err.Clear
v = CDate("not a date")
ok Err.Number = 13, "CDate of text that is no date"
Err.Clear
v = CBool("maybe")
ok Err.Number = 13, "CBool of other text"
Err.Clear
v = CDbl("")
ok Err.Number = 13, "CDbl of empty text"
Err.Clear
v = CDbl(Array(1))
ok Err.Number = 13, "CDbl of an array"
On Error GoTo 0

' The texts #TRUE# and #FALSE# are Booleans.
ok CBool("#TRUE#") = True, "CBool(""#TRUE#"")"
ok CBool("#FALSE#") = False, "CBool(""#FALSE#"")"
ok CBool("#true#") = True, "#true# in any case"
If "#TRUE#" Then v = "yes" Else v = "no"
ok v = "yes", "If ""#TRUE#"" Then"
If "#FALSE#" Then v = "yes" Else v = "no"
ok v = "no", "If ""#FALSE#"" Then"

' Booleans as Bytes, and Singles compared at their own precision.
ok CByte(True) = 255, "CByte(True) is 255"
ok TypeName(CByte(True)) = "Byte", "a Byte"
ok CByte(False) = 0, "CByte(False)"
ok CSng(0.1) = 0.1, "CSng(0.1) = 0.1 compares as Singles"
ok 0.1 = CSng(0.1), "either way round"
ok CSng(0.1) <> 0.1000001, "a Double that differs as a Single stays different"
ok Not (CSng(0.1) < 0.1) And Not (CSng(0.1) > 0.1), "ordering at Single precision too"
