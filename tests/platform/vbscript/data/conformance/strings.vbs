' String functions.
ok Len("hello") = 5, "Len"
ok Len(12345) = 5, "Len of a number"
ok Len(Empty) = 0, "Len(Empty)"
ok IsNull(Len(Null)), "Len(Null)"
ok TypeName(Len("a")) = "Long", "Len gives a Long"
ok LenB("ab") = 4, "LenB"
ok Left("hello", 2) = "he", "Left"
ok Left("hi", 10) = "hi", "Left beyond the end"
ok Left("hi", 0) = "", "Left 0"
ok IsNull(Left(Null, 1)), "Left(Null)"
ok Right("hello", 3) = "llo", "Right"
ok Right("hi", 5) = "hi", "Right beyond the start"
ok Mid("abc", 2) = "bc", "Mid without length"
ok Mid("abcdef", 2, 3) = "bcd", "Mid with length"
ok Mid("abc", 5) = "", "Mid beyond the end"
ok Mid("abc", 2, 100) = "bc", "Mid with a long length"
ok IsNull(Mid(Null, 1)), "Mid(Null)"
ok InStr("hello", "l") = 3, "InStr"
ok InStr(4, "hello", "l") = 4, "InStr from 4"
ok InStr("hello", "z") = 0, "InStr not found"
ok InStr("hello", "") = 1, "InStr of empty text"
ok InStr("", "a") = 0, "InStr in empty text"
ok InStr(1, "Hello", "h", 1) = 1, "InStr text comparison"
ok InStr(1, "Hello", "h", vbBinaryCompare) = 0, "InStr binary comparison"
ok IsNull(InStr(Null, "a")), "InStr(Null)"
ok InStrRev("hello", "l") = 4, "InStrRev"
ok InStrRev("hello", "l", 3) = 3, "InStrRev from 3"
ok InStrRev("hello", "z") = 0, "InStrRev not found"
ok InStrRev("abcabc", "BC", -1, vbTextCompare) = 5, "InStrRev text comparison"
ok Replace("aaa", "a", "b") = "bbb", "Replace"
ok Replace("abcabc", "b", "X", 1, 1) = "aXcabc", "Replace once"
ok Replace("abcabc", "b", "X", 3) = "caXc", "Replace from 3"
ok Replace("ABab", "a", "-", 1, -1, vbTextCompare) = "-B-b", "Replace text comparison"
ok Replace("abc", "", "X") = "abc", "Replace of empty text"
ok UCase("Hello") = "HELLO", "UCase"
ok LCase("Hello") = "hello", "LCase"
ok IsNull(UCase(Null)), "UCase(Null)"
ok Trim("  a b  ") = "a b", "Trim"
ok LTrim("  a ") = "a ", "LTrim"
ok RTrim("  a ") = "  a", "RTrim"
ok Trim(vbTab & "a") = vbTab & "a", "Trim removes blanks only"
ok Space(3) = "   ", "Space"
ok String(3, "x") = "xxx", "String with a character"
ok String(2, 65) = "AA", "String with a code"
ok String(2, "xyz") = "xx", "String takes the first character"
ok StrComp("a", "b") = -1, "StrComp less"
ok StrComp("b", "a") = 1, "StrComp greater"
ok StrComp("a", "A") = 1, "StrComp binary"
ok StrComp("a", "A", vbTextCompare) = 0, "StrComp text"
ok IsNull(StrComp(Null, "a")), "StrComp(Null)"
ok StrReverse("abc") = "cba", "StrReverse"
ok StrReverse("") = "", "StrReverse of empty text"
ok Asc("A") = 65, "Asc"
ok Asc("ABC") = 65, "Asc of a longer text"
ok Asc(Chr(128)) = 128, "Asc of the euro sign (Windows-1252)"
ok Chr(128) = ChrW(8364), "Chr(128) is the euro sign"
ok AscW("€") = 8364, "AscW"
ok ChrW(8364) = "€", "ChrW"
ok Chr(65) = "A", "Chr"
ok Chr(0) = vbNullChar, "Chr(0)"
ok Len(Chr(0)) = 1, "Chr(0) is one character"
ok Hex(255) = "FF", "Hex"
ok Hex(-1) = "FFFF", "Hex of the Integer -1"
ok Hex(-32769) = "FFFF7FFF", "Hex of a negative Long"
ok Hex(CLng(-1)) = "FFFFFFFF", "Hex of the Long -1"
ok Hex(1.6) = "2", "Hex rounds"
ok IsNull(Hex(Null)), "Hex(Null)"
ok Oct(8) = "10", "Oct"
ok Oct(-1) = "177777", "Oct of the Integer -1"
Dim parts
parts = Split("a,b,c", ",")
ok UBound(parts) = 2 And parts(1) = "b", "Split"
parts = Split("a b")
ok UBound(parts) = 1 And parts(1) = "b", "Split at blanks"
parts = Split("a,b,c", ",", 2)
ok UBound(parts) = 1 And parts(1) = "b,c", "Split with a limit"
parts = Split("")
ok UBound(parts) = -1, "Split of empty text"
parts = Split("aXbxc", "x", -1, vbTextCompare)
ok UBound(parts) = 2, "Split text comparison"
parts = Split("abc", "")
ok UBound(parts) = 0 And parts(0) = "abc", "Split without delimiter"
ok Join(Array("a", "b", "c"), "-") = "a-b-c", "Join"
ok Join(Array("a", "b")) = "a b", "Join with blanks"
ok Join(Array()) = "", "Join of nothing"
ok Join(Array(1, 2), "") = "12", "Join of numbers"
parts = Filter(Array("apple", "banana", "cherry"), "an")
ok UBound(parts) = 0 And parts(0) = "banana", "Filter"
parts = Filter(Array("apple", "banana", "cherry"), "an", False)
ok UBound(parts) = 1 And parts(1) = "cherry", "Filter excluding"
parts = Filter(Array("Apple", "apricot"), "AP", True, vbTextCompare)
ok UBound(parts) = 1, "Filter text comparison"
ok Escape("a b&c") = "a%20b%26c", "Escape"
ok Unescape("a%20b%u20AC") = "a b€", "Unescape"
' Errors of the string functions.
Dim v
On Error Resume Next
v = Left("abc", -1)
ok Err.Number = 5, "Left with a negative length"
Err.Clear
v = Mid("abc", 0)
ok Err.Number = 5, "Mid from 0"
Err.Clear
v = Asc("")
ok Err.Number = 5, "Asc of empty text"
Err.Clear
v = Chr(256)
ok Err.Number = 5, "Chr(256)"
Err.Clear
v = Space(-1)
ok Err.Number = 5, "Space(-1)"
Err.Clear
v = InStr(0, "a", "a")
ok Err.Number = 5, "InStr from 0"
Err.Clear
v = Join("abc")
ok Err.Number = 13, "Join of a text"
Err.Clear
' Building long texts.
Dim s, i
s = ""
For i = 1 To 1000
    s = s & "x"
Next
ok Len(s) = 1000, "appending in a loop"
s = s & s
ok Len(s) = 2000, "appending a text to itself"
Dim t
t = "abc"
s = t
s = s & "d"
ok t = "abc" And s = "abcd", "appending does not change the copy"
' The byte forms work on the two bytes of each character.
ok AscB("A") = 65, "AscB"
ok AscB(ChrB(66)) = 66, "ChrB"
ok LeftB("abc", 2) = "a", "LeftB takes bytes"
ok RightB("abc", 2) = "c", "RightB"
ok MidB("abc", 3, 2) = "b", "MidB"

