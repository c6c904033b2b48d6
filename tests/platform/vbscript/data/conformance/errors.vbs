' On Error Resume Next, On Error GoTo 0 and the Err object.
Dim x, log
On Error Resume Next
x = 1 / 0
ok Err.Number = 11, "Err.Number after an error"
ok Err.Description = "Division by zero", "Err.Description: " & Err.Description
ok Err.Source = "Microsoft VBScript runtime error", "Err.Source: " & Err.Source
ok Err = 11, "Number is the default member"
Err.Clear
ok Err.Number = 0 And Err.Description = "", "Err.Clear"

' The statement after the failing one runs; the failing one has no effect.
x = 5
x = 1 / 0
ok x = 5, "a failed assignment leaves the variable"
Err.Clear

' An error in a called procedure ends that procedure and continues after the call.
Sub Fails()
    log = log & "a"
    x = 1 / 0
    log = log & "b"
End Sub
log = ""
Fails
log = log & "c"
ok log = "ac", "errors in callees without their own handler end them: " & log
ok Err.Number = 11, "the error reaches the caller"
Err.Clear

' A procedure's own handler.
Sub HandlesItself()
    On Error Resume Next
    log = log & "1"
    x = 1 / 0
    log = log & "2"
End Sub
log = ""
HandlesItself
ok log = "12", "a procedure with its own handler continues"

' Err.Raise with own values.
Err.Raise 1000, "MySource", "My description"
ok Err.Number = 1000 And Err.Source = "MySource" And Err.Description = "My description", "Err.Raise with all values"
Err.Clear
Err.Raise 13
ok Err.Number = 13 And Err.Description = "Type mismatch", "Err.Raise of a known number uses its text"
Err.Clear
Err.Raise vbObjectError + 1100
ok Err.Number = -2147220404, "vbObjectError + 1100: " & Err.Number
ok Hex(Err.Number) = "8004044C", "in hexadecimal"
Err.Clear
Err.Raise 65000
ok Err.Description = "Unknown runtime error", "an unknown number: " & Err.Description
Err.Clear
Err.Number = 42
ok Err.Number = 42, "Err.Number can be assigned"
Err.Description = "custom"
ok Err.Description = "custom", "Err.Description can be assigned"
Err.Clear

' On Error Resume Next clears Err; On Error GoTo 0 too.
x = 1 / 0
On Error Resume Next
ok Err.Number = 0, "On Error Resume Next clears Err"
x = 1 / 0
On Error GoTo 0
ok Err.Number = 0, "On Error GoTo 0 clears Err"

' If with a failing condition continues with the statement that follows, inside the If.
On Error Resume Next
log = ""
If 1 / 0 = 1 Then
    log = log & "then"
End If
log = log & "after"
ok log = "thenafter", "a failed If condition continues inside the block: " & log
Err.Clear

' Errors of nested calls reach the handler of the frame that has one.
Function Level3()
    Level3 = 1 / 0
End Function
Function Level2()
    Level2 = Level3() + 1
End Function
x = 0
x = Level2()
ok Err.Number = 11 And x = 0, "an error three calls down"
Err.Clear

' Standard error numbers.
Dim o, arr(1)
x = arr(5)
ok Err.Number = 9, "9 Subscript out of range"
Err.Clear
x = CInt(100000)
ok Err.Number = 6, "6 Overflow"
Err.Clear
x = "a" * 2
ok Err.Number = 13, "13 Type mismatch"
Err.Clear
x = Sqr(-1)
ok Err.Number = 5, "5 Invalid procedure call or argument"
Err.Clear
x = CreateObject("No.Such.Object")
ok Err.Number = 429, "429 cannot create object"
Err.Clear
Set o = CreateObject("Scripting.Dictionary")
o.NoMember
ok Err.Number = 438, "438 no such member"
Err.Clear
x = Len(Null) + CStr(Null)
ok Err.Number = 94, "94 Invalid use of Null"
Err.Clear
Set o = Nothing
o.Add 1, 2
ok Err.Number = 424, "424 Object required"
Err.Clear
x = Left("abc")
ok Err.Number = 450, "450 Wrong number of arguments"
Err.Clear
Set o = CreateObject("Scripting.Dictionary")
o.Add "k", 1
o.Add "k", 2
ok Err.Number = 457, "457 key already exists"
Err.Clear
o.Remove "nope"
ok Err.Number = 32811, "32811 element not found"
Err.Clear
For Each x In 5
Next
ok Err.Number = 451, "451 not a collection: " & Err.Number
Err.Clear
Dim fixedArr(2)
ReDim fixedArr(3)
ok Err.Number = 10, "10 fixed array"
Err.Clear
Const K = 1
Execute "K = 2"
ok Err.Number = 501, "501 Illegal assignment: " & Err.Number
Err.Clear
x = Eval("1 +")
ok Err.Number = 1023, "Eval of bad text gives the syntax error number: " & Err.Number
Err.Clear

' Let of Nothing is 91 and leaves the variable; With needs an object.
x = 5
x = Nothing
ok Err.Number = 91, "x = Nothing raises 91: " & Err.Number
ok x = 5, "and leaves x unchanged"
Err.Clear
Set o = Nothing
x = o
ok Err.Number = 91 And x = 5, "Let of a variable holding Nothing"
Err.Clear
r = ""
With 42
    r = "inside"
End With
ok Err.Number = 424, "With 42 raises 424: " & Err.Number
Err.Clear

' Errors in loop heads, loop conditions and Case values.
Dim rounds, divisor
For x = 1 To 2
Next
rounds = 0
For x = CInt("z") To 3 : rounds = rounds + 1 : Next
ok rounds = 1, "a For whose start fails runs its body once: " & rounds
ok Err.Number = 92, "and its Next raises For loop not initialized: " & Err.Number
Err.Clear
rounds = 0
For x = 1 To "many"
    rounds = rounds + 1
Next
ok rounds = 1 And Err.Number = 92, "a For whose limit fails: " & rounds & " " & Err.Number
Err.Clear
' The body of a For or For Each whose head fails runs once and sees the variable as
' it was, with the head's error; the variable keeps that value, and Next raises 92
' (For) or 451 (For Each).
Sub LoopHead(kind, first, limit, stepBy, headErr, nextErr, label)
    On Error Resume Next
    Dim x, seen, seenErr, rounds, after
    x = 6
    rounds = 0
    If kind = "For" Then
        For x = CInt(first) To CInt(limit) Step CInt(stepBy)
            seen = x : seenErr = Err.Number : rounds = rounds + 1
        Next
    Else
        For Each x In Eval(first)
            seen = x : seenErr = Err.Number : rounds = rounds + 1
        Next
    End If
    after = Err.Number
    On Error GoTo 0
    ok rounds = 1 And seen = 6 And seenErr = headErr And x = 6 And after = nextErr, _
        label & ": " & rounds & " " & seen & " " & seenErr & " " & x & " " & after
End Sub
LoopHead "For", 100, "z", 1, 13, 92, "a failing limit"
LoopHead "For", 100, 5, "z", 13, 92, "a failing step"
LoopHead "For", "z", 5, 1, 13, 92, "a failing start"
LoopHead "For Each", "1 / 0", 0, 0, 11, 451, "a For Each whose collection fails"
LoopHead "For Each", "5", 0, 0, 451, 451, "a For Each over a value that is no collection"
' A For Each left by Exit Do, then reached again with a failing head, does not go
' on with the earlier collection.
Dim heads, outer, inner, innerRounds
heads = Array("Array(1, 2, 3)", "1 / 0")
innerRounds = 0
For outer = 0 To 1
    Do
        For Each inner In Eval(heads(outer))
            innerRounds = innerRounds + 1
            If outer = 0 Then Exit Do
        Next
    Loop Until True
Next
ok innerRounds = 2 And Err.Number = 451, "a failing For Each after one that was left: " & innerRounds & " " & Err.Number
Err.Clear
n = 0
Do While 1 / 0 = 1
    n = n + 1
    If n = 3 Then Exit Do
Loop
ok n = 3, "Do While with a failing condition enters the body every round: " & n
Err.Clear
n = 0
Do Until CInt("z") > 0
    n = n + 1
    If n = 2 Then Exit Do
Loop
ok n = 2, "Do Until likewise: " & n
Err.Clear
n = 0
divisor = 0
While 5 \ divisor > 1
    n = n + 1
    divisor = divisor + 1
Wend
ok n = 3, "While with a condition that fails once: " & n
Err.Clear
n = 0
Do
    n = n + 1
Loop While 1 / 0 = 1
ok n = 1 And Err.Number = 11, "a failing condition after Loop leaves the loop"
Err.Clear
r = ""
Select Case 2
    Case 1 / 0
        r = "failed case"
    Case 2
        r = "two"
    Case Else
        r = "else"
End Select
ok r = "failed case", "an error in a Case value runs that case: " & r
Err.Clear
r = ""
Select Case 3
    Case 1
        r = "one"
    Case 2, CInt("z"), 3
        r = "list"
    Case Else
        r = "else"
End Select
ok r = "list", "an error in a Case list runs that case: " & r
Err.Clear

' Err.Raise keeps the Err object's values for the arguments it leaves out.
Err.Clear
Err.Source = "MySource"
Err.Description = "Kept text"
Err.HelpFile = "help.chm"
Err.HelpContext = 77
Err.Raise 1001
ok Err.Number = 1001, "Err.Raise n: " & Err.Number
ok Err.Source = "MySource", "keeps Source: " & Err.Source
ok Err.Description = "Kept text", "keeps Description: " & Err.Description
ok Err.HelpFile = "help.chm" And Err.HelpContext = 77, "keeps HelpFile and HelpContext"
Err.Clear
Err.Description = "only this"
Err.Raise 5
ok Err.Description = "only this" And Err.Source = "Microsoft VBScript runtime error", "a cleared Source is the default: " & Err.Source
Err.Clear
Err.Raise 5, "Given"
ok Err.Source = "Given" And Err.Description = "Invalid procedure call or argument", "a cleared Description is the number's text"
Err.Clear
'' HRESULTs that VBScript knows become its error numbers; an object's own stays.
Sub ExpectRaised(hresult, number, description)
    On Error Resume Next
    Err.Raise hresult
    ok Err.Number = number And Err.Description = description, "Err.Raise &h" & Hex(hresult) & ": " & Err.Number & " " & Err.Description
End Sub
ExpectRaised &h8007000E&, 7, "Out of memory"
ExpectRaised &h800A000D&, 13, "Type mismatch"
ExpectRaised &h80070057&, 5, "Invalid procedure call or argument"
ExpectRaised vbObjectError + 7, vbObjectError + 7, "Unknown runtime error"
' Numbers above 65535 that are no HRESULTs are refused.
ExpectRaised &h10000&, 5, "Invalid procedure call or argument"
ExpectRaised 70000, 5, "Invalid procedure call or argument"
ExpectRaised 65535, 65535, "Unknown runtime error"

' Runaway recursion is error 28 of the calling line, and catchable.
Function Runaway(n)
    Runaway = Runaway(n + 1)
End Function
x = 0
x = Runaway(1)
ok Err.Number = 28 And x = 0, "runaway recursion: " & Err.Number
Err.Clear

On Error GoTo 0
ok Err.Number = 0, "end"
