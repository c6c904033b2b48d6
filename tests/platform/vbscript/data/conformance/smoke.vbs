' First checks: literals, arithmetic, strings, procedures.
Dim x, s
x = 1 + 2
ok x = 3, "1 + 2"
ok TypeName(x) = "Integer", "type of 1 + 2: " & TypeName(x)
s = "a" & "b"
ok s = "ab", "concatenation"
Function Twice(n)
    Twice = n * 2
End Function
ok Twice(21) = 42, "function call"
Sub AddOne(ByRef v)
    v = v + 1
End Sub
x = 5
AddOne x
ok x = 6, "ByRef argument"
AddOne (x)
ok x = 6, "parenthesised argument is ByVal"
Dim i, total
total = 0
For i = 1 To 10
    total = total + i
Next
ok total = 55, "For loop sum " & total
ok CInt(2.5) = 2, "CInt(2.5)"
ok "10" < "9", "string comparison"
ok Mid("abc", 2) = "bc", "Mid"
ok -3^2 = 9, "-3^2"
ok 5 \ 2 = 2, "5 \ 2"
ok IsNull(Null + 1), "Null + 1"
