' Literals and the subtypes they have.
ok TypeName(1) = "Integer", "small whole number is Integer"
ok TypeName(32767) = "Integer", "32767 is Integer"
ok TypeName(32768) = "Long", "32768 is Long"
ok TypeName(-32768) = "Long", "-32768 is negation of a Long"
ok TypeName(2147483647) = "Long", "2147483647 is Long"
ok TypeName(2147483648) = "Double", "2147483648 is Double"
ok TypeName(1.5) = "Double", "1.5 is Double"
ok TypeName(1E3) = "Double", "1E3 is Double"
ok 1E3 = 1000, "1E3"
ok 1.5E-2 = 0.015, "1.5E-2"
ok .5 = 0.5, ".5"
' Hex and octal literals: without the & suffix a value up to &HFFFF is an Integer's
' bits, with it the value is taken as 32 bits; then the literal is typed by its value.
Sub ExpectLiteral(text, value, expectedType)
    Dim v
    v = Eval(text)
    ok v = value And TypeName(v) = expectedType, text & " is the " & expectedType & " " & value & ": " & TypeName(v) & " " & v
End Sub
ExpectLiteral "&HFF", 255, "Integer"
ExpectLiteral "&HFFFF", -1, "Integer"
ExpectLiteral "&H8000", -32768, "Integer"
ExpectLiteral "&H10000", 65536, "Long"
ExpectLiteral "&HFFFFFFFF", -1, "Integer"
ExpectLiteral "&H7FFFFFFF", 2147483647, "Long"
ExpectLiteral "&H80000000", -2147483648, "Long"
ExpectLiteral "&H10&", 16, "Integer"
ExpectLiteral "&H7FFF&", 32767, "Integer"
ExpectLiteral "&H8000&", 32768, "Long"
ExpectLiteral "&HFFFF&", 65535, "Long"
ExpectLiteral "&HFFFFFFFF&", -1, "Integer"
ExpectLiteral "&HFFFF8000&", -32768, "Integer"
ExpectLiteral "&O17", 15, "Integer"
ExpectLiteral "&o777", 511, "Integer"
ExpectLiteral "&o177777", -1, "Integer"
ExpectLiteral "&o177777&", 65535, "Long"
ExpectLiteral "&o10&", 8, "Integer"
ok VarType(&h10&) = vbInteger And VarType(&hffff&) = vbLong, "VarType of &h10& and &hffff&"
ok TypeName(#1/15/2024#) = "Date", "date literal"
ok #1/15/2024# = DateSerial(2024, 1, 15), "#1/15/2024#"
ok #2024-01-15# = DateSerial(2024, 1, 15), "ISO date literal"
ok #1/15/2024 2:30:00 PM# = DateSerial(2024, 1, 15) + TimeSerial(14, 30, 0), "date and time literal"
ok #14:30# = TimeSerial(14, 30, 0), "time literal"
ok "He said ""hi""" = "He said " & Chr(34) & "hi" & Chr(34), "doubled quotes"
ok Len("") = 0, "empty string"
ok TypeName(True) = "Boolean", "True"
ok True = -1, "True is -1"
ok False = 0, "False is 0"
ok IsEmpty(Empty), "Empty"
ok IsNull(Null), "Null"
ok TypeName(Nothing) = "Nothing", "Nothing"
' Line continuation and several statements on one line.
Dim a : a = 1 + _
    2 + _
    3
ok a = 6, "continued lines"
a = 0 : a = a + 1 : a = a + 1
ok a = 2, "colon separators"
REM a comment
' another comment
a = 5 ' trailing comment
ok a = 5, "comments"
a = 6 : Rem comment after colon
ok a = 6, "Rem after colon"
Dim [my var]
[my var] = 7
ok [my var] = 7, "bracketed identifier"
' Keywords that VBScript accepts as names.
Dim Property
Property = 3
ok Property = 3, "Dim Property"
Class Remarks
    Public [Rem]
End Class
Dim remarks1
Set remarks1 = New Remarks
remarks1.Rem = "kept"
ok remarks1.Rem = "kept", "obj.Rem is a member, not a comment"
With remarks1
    .Rem = "with"
    ok .Rem = "with", ".Rem inside With"
End With
' A literal below the smallest Double is 0.
ok 1e-400 = 0, "1e-400 is 0"
ok TypeName(1e-400) = "Double", "and a Double"
