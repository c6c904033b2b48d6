' Counting loops: For and Do While with additions.
Function CountFor(n)
    Dim i, s
    s = 0
    For i = 1 To n
        s = s + i
    Next
    CountFor = s
End Function

Function CountWhile(n)
    Dim i, s
    i = 0
    s = 0
    Do While i < n
        i = i + 1
        s = s + i Mod 7
    Loop
    CountWhile = s
End Function

report CountFor(10000000) + CountWhile(5000000)
