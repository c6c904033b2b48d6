' String building: the pieces collected in an array and joined, then the text scanned.
Function Build(n)
    Dim i, parts()
    ReDim parts(n - 1)
    For i = 1 To n
        parts(i - 1) = Chr(65 + i Mod 26) & CStr(i Mod 10)
    Next
    Build = Join(parts, "")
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
