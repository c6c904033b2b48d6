' Dictionary use: string keys added, looked up, updated and counted; each key is
' built into a variable first, in every loop.
Function Work(n)
    Dim d, i, k, total
    Set d = CreateObject("Scripting.Dictionary")
    For i = 1 To n
        k = "key" & i
        d.Add k, i
    Next
    total = 0
    For i = 1 To n * 2
        k = "key" & i
        If d.Exists(k) Then
            total = total + d(k)
            d(k) = d(k) + 1
        End If
    Next
    For i = 1 To n Step 3
        k = "key" & i
        d.Remove k
    Next
    Work = total + d.Count
End Function

report Work(200000)
