' Control statements: If, Select Case, the loops, Exit and With.
Dim x, r, i, j, n
x = 5
If x > 3 Then r = "big" Else r = "small"
ok r = "big", "single-line If"
If x > 10 Then r = "huge" Else r = "not huge"
ok r = "not huge", "single-line Else"
If x = 5 Then r = 1 : r = r + 1
ok r = 2, "single-line If with two statements"
If x = 4 Then r = 10 : r = r + 1
ok r = 2, "single-line If with two statements, false"
If x > 3 Then
    r = "a"
ElseIf x > 1 Then
    r = "b"
Else
    r = "c"
End If
ok r = "a", "block If"
x = 2
If x > 3 Then
    r = "a"
ElseIf x > 1 Then
    r = "b"
Else
    r = "c"
End If
ok r = "b", "ElseIf"
x = 0
If x > 3 Then
    r = "a"
ElseIf x > 1 Then
    r = "b"
Else
    r = "c"
End If
ok r = "c", "Else"
If x Then r = "t" Else r = "f"
ok r = "f", "0 is False"
If "True" Then r = "t" Else r = "f"
ok r = "t", "text ""True"" as condition"
If Null Then r = "t" Else r = "f"
ok r = "f", "Null as condition is False"
If Empty Then r = "t" Else r = "f"
ok r = "f", "Empty as condition is False"
If x = 0 Then
    If r = "f" Then
        r = "nested"
    End If
End If
ok r = "nested", "nested If"

' Select Case.
Function Classify(v)
    Select Case v
        Case 1, 2, 3
            Classify = "small"
        Case "x"
            Classify = "letter"
        Case 10
            Classify = "ten"
        Case Else
            Classify = "other"
    End Select
End Function
ok Classify(2) = "small", "Case list"
ok Classify("x") = "letter", "Case text"
ok Classify(10) = "ten", "Case 10"
ok Classify(11) = "other", "Case Else"
ok Classify("10") = "ten", "text against number literal in Case"
Select Case 5
    Case 1: r = "one"
    Case 5: r = "five"
End Select
ok r = "five", "Case with colon"
Select Case 1
    Case 1  r = 200
    Case Else r = 300
End Select
ok r = 200, "a statement after the Case value without a colon"
Select Case 2
    Case 1  r = 200
    Case Else r = 300
End Select
ok r = 300, "a statement after Case Else without a colon"
r = "none"
Select Case 7
    Case 1
        r = "one"
End Select
ok r = "none", "no Case matches"

' For loops.
n = 0
For i = 1 To 10
    n = n + i
Next
ok n = 55, "For"
ok i = 11, "counter after For"
n = 0
For i = 10 To 1 Step -2
    n = n + i
Next
ok n = 30, "For with negative Step"
n = 0
For i = 1 To 0
    n = n + 1
Next
ok n = 0, "For that does not run"
n = 0
For i = 0.5 To 2 Step 0.5
    n = n + 1
Next
ok n = 4, "For with fractional Step"
n = 0
For i = 1 To 3
    For j = 1 To 3
        n = n + 1
    Next
Next
ok n = 9, "nested For"
n = 0
For i = 1 To 10
    If i = 4 Then Exit For
    n = n + 1
Next
ok n = 3 And i = 4, "Exit For"
n = 0
For i = 1 To 5
    i = i + 1
    n = n + 1
Next
ok n = 3, "changing the counter inside the loop"
n = 0
For i = 1 To "3"
    n = n + 1
Next
ok n = 3, "text limit"

' For Each.
Dim arr, item
arr = Array(1, 2, 3)
n = 0
For Each item In arr
    n = n + item
Next
ok n = 6, "For Each over an array"
n = 0
For Each item In Array()
    n = n + 1
Next
ok n = 0, "For Each over an empty array"
Dim d
Set d = CreateObject("Scripting.Dictionary")
d.Add "a", 1
d.Add "b", 2
r = ""
For Each item In d
    r = r & item
Next
ok r = "ab", "For Each over a Dictionary gives the keys"
r = ""
For Each item In Array("x", "y", "z")
    If item = "y" Then Exit For
    r = r & item
Next
ok r = "x", "Exit For in For Each"
Dim unsized()
n = 0
item = 5
For Each item In unsized
    n = n + 1
Next
ok n = 0, "For Each over a dynamic array without size runs no round"
ok IsEmpty(item), "the loop variable is Empty after an empty collection"
For Each item In Array(1, 2)
Next
ok IsEmpty(item), "the loop variable is Empty when the collection ended the loop: " & TypeName(item)
For Each item In Array(1, 2)
    If item = 2 Then Exit For
Next
ok item = 2, "Exit For keeps the loop variable"

' Do loops.
n = 0
Do While n < 5
    n = n + 1
Loop
ok n = 5, "Do While"
n = 0
Do Until n = 5
    n = n + 1
Loop
ok n = 5, "Do Until"
n = 10
Do
    n = n + 1
Loop While n < 5
ok n = 11, "Loop While runs once"
n = 0
Do
    n = n + 1
Loop Until n >= 3
ok n = 3, "Loop Until"
n = 0
Do
    n = n + 1
    If n = 7 Then Exit Do
Loop
ok n = 7, "Exit Do"
n = 0
Do While True
    Do While True
        n = n + 1
        Exit Do
    Loop
    n = n + 10
    If n > 20 Then Exit Do
Loop
ok n = 22, "Exit Do leaves the inner loop"
n = 0
While n < 4
    n = n + 1
Wend
ok n = 4, "While Wend"

' With.
Set d = CreateObject("Scripting.Dictionary")
With d
    .Add "k", "v"
    .Add "k2", "v2"
    r = .Count
    ok .Item("k") = "v", "With member inside ok"
End With
ok r = 2, "With"
With d
    With CreateObject("Scripting.Dictionary")
        .Add "inner", 1
        r = .Count
    End With
    ok .Exists("k2"), "outer With after inner With"
End With
ok r = 1, "nested With"
