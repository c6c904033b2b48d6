' String building: appending pieces, then scanning the text.
Function Build(n)
    Dim i, s
    s = ""
    For i = 1 To n
        s = s & Chr(65 + i Mod 26) & CStr(i Mod 10)
    Next
    Build = s
End Function

Function CountA(s)
    Dim pos, n
    n = 0
    pos = InStr(1, s, "A0")
    Do While pos > 0
        n = n + 1
        pos = InStr(pos + 1, s, "A0")
    Loop
    CountA = n
End Function

Dim text
text = Build(300000)
report Len(text) + CountA(text) + Len(UCase(Mid(text, 100, 1000)))
