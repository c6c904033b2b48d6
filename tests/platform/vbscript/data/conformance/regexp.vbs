' The RegExp object with Match, MatchCollection and SubMatches.
Dim re, m, ms, s
Set re = New RegExp
re.Pattern = "b+"
ok re.Test("abbbc"), "Test finds a match"
ok Not re.Test("xyz"), "Test without a match"
ok re.Pattern = "b+", "Pattern reads back"
ok re.Global = False And re.IgnoreCase = False And re.Multiline = False, "defaults"

re.Pattern = "(\d+)-(\d+)"
Set ms = re.Execute("10-20 and 30-40")
ok ms.Count = 1, "without Global only the first match"
Set m = ms(0)
ok m.Value = "10-20" And m.FirstIndex = 0 And m.Length = 5, "Match members"
ok m = "10-20", "Value is the default member"
ok m.SubMatches.Count = 2 And m.SubMatches(0) = "10" And m.SubMatches(1) = "20", "SubMatches"
re.Global = True
Set ms = re.Execute("10-20 and 30-40")
ok ms.Count = 2, "Global finds all"
ok ms.Item(1).FirstIndex = 10 And ms(1).SubMatches(1) = "40", "second match"
s = ""
For Each m In ms
    s = s & m.Value & ";"
Next
ok s = "10-20;30-40;", "For Each over the matches"
s = ""
For Each m In ms(0).SubMatches
    s = s & m & ","
Next
ok s = "10,20,", "For Each over SubMatches"

' Replace with $ references.
re.Pattern = "(\w+)@(\w+)"
ok re.Replace("joe@host and ann@site", "$2:$1") = "host:joe and site:ann", "Replace with groups"
ok re.Replace("a@b", "[$&]") = "[a@b]", "$& is the match"
ok re.Replace("x a@b y", "<$`|$'>") = "x <x | y> y", "$` and $'"
ok re.Replace("a@b", "$$") = "$", "$$"
re.Global = False
ok re.Replace("a@b c@d", "X") = "X c@d", "Replace without Global"
' The replacement converts as a number would.
re.Pattern = "b"
ok re.Replace("abc", True) = "a-1c" And re.Replace("abc", False) = "a0c", "a Boolean replacement is -1 or 0"
ok re.Replace("abc", 2.5) = "a2.5c", "a number replacement"

' Options.
re.Pattern = "hello"
ok Not re.Test("HELLO"), "case matters"
re.IgnoreCase = True
ok re.Test("HELLO"), "IgnoreCase"
re.IgnoreCase = False
re.Pattern = "^b"
ok Not re.Test("a" & vbCrLf & "b"), "^ is the start of the text"
re.Multiline = True
ok re.Test("a" & vbCrLf & "b"), "Multiline ^ after a line end"
re.Pattern = "a$"
ok re.Test("a" & vbCrLf & "b"), "Multiline $ before a line end"
re.Multiline = False
ok Not re.Test("a" & vbLf), "$ only at the end without Multiline"
re.Pattern = "a.c"
ok Not re.Test("a" & vbCr & "c"), ". does not match a line end"
ok re.Test("a-c"), ". matches other characters"

' ECMAScript forms that PCRE2 takes differently.
re.Pattern = "[\d-.]+"
ok re.Execute("x12-3.5y")(0).Value = "12-3.5", "hyphen after a class escape is literal"
re.Pattern = "\u0041\x42"
ok re.Test("AB"), "\u and \x escapes"
re.Pattern = "a{"
ok re.Test("a{"), "a lone { is literal"
re.Pattern = "\q"
ok re.Test("q"), "unknown escapes stand for the letter"
re.Pattern = "(a)|(b)"
Set m = re.Execute("b")(0)
ok IsEmpty(m.SubMatches(0)) And m.SubMatches(1) = "b", "a group that took no part is Empty"
re.Pattern = "x*"
re.Global = True
ok re.Execute("axxb").Count = 4, "empty matches advance"
ok re.Replace("abc", "-") = "-a-b-c-", "Replace with empty matches"

' The checksum specification pattern of the program.
re.Pattern = "^\s*(\(\s*([\d-.]*)\s*,\s*([\d-.]*)\s*\))?\s*([^#'\s]*)\s*((A|L)\S*)?\s*(@\s*([\d-.]*))?\s*(#|')?(.*)$"
re.IgnoreCase = True
re.Global = False
re.Multiline = True
Set m = re.Execute("(2, -5) LRC-ASCII A @ -4 # comment")(0)
ok m.SubMatches(1) = "2" And m.SubMatches(2) = "-5", "area numbers"
ok m.SubMatches(3) = "LRC-ASCII" And m.SubMatches(5) = "A", "specifier and option"
ok m.SubMatches(7) = "-4" And Trim(m.SubMatches(9)) = "comment", "position and comment"
Set m = re.Execute("MOD256")(0)
ok m.SubMatches(3) = "MOD256" And IsEmpty(m.SubMatches(0)), "a specifier alone"

' Errors in patterns.
Dim v
On Error Resume Next
re.Pattern = "(abc"
v = re.Test("abc")
ok Err.Number = 5020, "missing ): " & Err.Number
Err.Clear
re.Pattern = "[abc"
v = re.Test("abc")
ok Err.Number = 5019, "missing ]: " & Err.Number
Err.Clear
re.Pattern = "*a"
v = re.Test("a")
ok Err.Number = 5018, "quantifier without anything: " & Err.Number
Err.Clear
re.Pattern = "[z-a]"
v = re.Test("a")
ok Err.Number = 5021, "range out of order: " & Err.Number
Err.Clear
Set re = CreateObject("VBScript.RegExp")
ok TypeName(re) = "IRegExp2", "CreateObject(""VBScript.RegExp"")"

' A class of the script named RegExp does not replace the library's object.
Class RegExp
    Public Pattern
End Class
Dim ownRe
Set ownRe = New RegExp
ok TypeName(ownRe) = "IRegExp2", "New RegExp beside a Class RegExp: " & TypeName(ownRe)
ownRe.Pattern = "x+"
ok ownRe.Replace("axxb", "-") = "a-b", "and it works as one"
