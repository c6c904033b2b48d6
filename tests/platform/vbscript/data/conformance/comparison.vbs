' Comparison operators and VBScript's comparison rules.
ok "10" < "9", "texts compare as texts"
ok 10 > 9, "numbers compare as numbers"
ok "abc" < "abd", "text order"
ok "ABC" < "abc", "binary comparison: upper case first"
ok "a" < "ab", "prefix is less"
ok Not ("a" = "A"), "case matters"
ok 1 = 1.0, "Integer = Double"
ok CLng(5) = CByte(5), "Long = Byte"
ok True = -1, "True = -1"
ok Empty = 0, "Empty = 0"
ok Empty = "", "Empty = empty text"
ok IsNull(Null = Null), "Null = Null is Null"
ok IsNull(1 < Null), "1 < Null"
ok IsNull(Null <> 1), "Null <> 1"
Dim s, n
s = "5"
n = 5
' A number literal compared with a text converts the text.
ok s = 5, "text variable = number literal"
ok 5 = s, "number literal = text variable"
' A text literal compared with a number converts the number.
ok n = "5", "number variable = text literal"
' Two variables: a number is less than any text.
ok n < s, "number variable < text variable"
ok Not (n = s), "number variable <> text variable"
s = "12"
n = 9
ok n < s, "9 < ""12"" as variables (number less than text)"
ok s > 9, """12"" > 9 literal"
ok 1 <= 1 And 1 >= 1, "<= and >="
ok 1 <> 2, "<>"
ok 2 => 1, "=> is >="
ok 1 =< 2, "=< is <="
Dim o1, o2
Set o1 = CreateObject("Scripting.Dictionary")
Set o2 = o1
ok o1 Is o2, "Is: same object"
ok Not (o1 Is CreateObject("Scripting.Dictionary")), "Is: other object"
ok Nothing Is Nothing, "Nothing Is Nothing"
Set o2 = Nothing
ok o2 Is Nothing, "Is Nothing"
On Error Resume Next
Dim r
r = (1 Is 1)
ok Err.Number = 424, "Is needs objects: " & Err.Number
Err.Clear
r = ("abc" = 5)
ok Err.Number = 0 And r = False, "text that is no number against a number literal"
ok "abc" > 5, "such a text is greater than the number"

