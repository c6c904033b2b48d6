' Array sort: pseudo-random numbers, then an in-place quicksort.
Dim data(), seed
Const N = 200000

Sub Fill()
    Dim i
    ReDim data(N - 1)
    seed = 42
    For i = 0 To N - 1
        seed = seed * 16807
        seed = seed - Int(seed / 2147483647) * 2147483647
        data(i) = seed
    Next
End Sub

Sub QuickSort(lo, hi)
    Dim i, j, pivot, t
    i = lo
    j = hi
    pivot = data((lo + hi) \ 2)
    Do While i <= j
        Do While data(i) < pivot
            i = i + 1
        Loop
        Do While data(j) > pivot
            j = j - 1
        Loop
        If i <= j Then
            t = data(i)
            data(i) = data(j)
            data(j) = t
            i = i + 1
            j = j - 1
        End If
    Loop
    If lo < j Then QuickSort lo, j
    If i < hi Then QuickSort i, hi
End Sub

Function Check()
    Dim i, bad
    bad = 0
    For i = 1 To N - 1
        If data(i - 1) > data(i) Then bad = bad + 1
    Next
    Check = bad
End Function

Fill
QuickSort 0, N - 1
report CStr(Check()) & ":" & CStr(data(0)) & ":" & CStr(data(N - 1))
