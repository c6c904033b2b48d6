' Forms of calls and member access.
Class Box
    Public Value
    Public Items(2)
    Private m_prop

    Public Sub SetValue(v)
        Value = v
    End Sub

    Public Function GetValue()
        GetValue = Value
    End Function

    Public Property Get Cell(i)
        Cell = Items(i)
    End Property

    Public Property Let Cell(i, v)
        Items(i) = v
    End Property

    Public Property Get Prop()
        Prop = m_prop
        If m_prop = "stop" Then Exit Property
        Prop = m_prop & "!"
    End Property

    Public Property Let Prop(v)
        m_prop = v
    End Property

    Public Sub FillItems()
        Me.Items(0) = "a"
        Items(1) = "b"
    End Sub

    Public Function Child()
        Set Child = New Box
        Child.Value = "child of " & Value
    End Function
End Class

Dim b, r
Set b = New Box
Call b.SetValue(5)
ok b.Value = 5, "Call obj.Method(args)"
b.SetValue(6)
ok b.Value = 6, "obj.Method(arg) as a statement"
b.SetValue 7
ok b.GetValue() = 7 And b.GetValue = 7, "function member with and without parentheses"
b.Cell(1) = "one"
ok b.Cell(1) = "one" And b.Items(1) = "one", "Property Let and Get with an index"
b.Prop = "x"
ok b.Prop = "x!", "Property Get"
b.Prop = "stop"
ok b.Prop = "stop", "Exit Property"
b.FillItems
ok b.Items(0) = "a" And b.Items(1) = "b", "array fields inside the class, with and without Me"
ok b.Child().Value = "child of 7", "a member of a returned object"
ok b.Child.Value = "child of 7", "without parentheses"
With b
    .Value = "w"
    ok .Child.Value = "child of w", "member chains inside With"
    .Cell(2) = "two"
End With
ok b.Cell(2) = "two", "Property Let inside With"

Sub Increment(n)
    n = n + 1
End Sub
b.Value = 1
Increment b.Value
ok b.Value = 1, "an object's member is passed by value"
b.Items(0) = 10
Increment b.Items(0)
ok b.Items(0) = 10, "an element of an object's array member is passed by value"

Sub NoResult()
End Sub
r = 1
r = NoResult()
ok IsEmpty(r), "a Sub used as a function gives Empty"

' The lines that the script host's preprocessor generates.
Dim polls, stops
polls = 0
stops = 0
Class FakeHost
    Public Pending
    Public Function InternalTNF_Stop(n)
        stops = stops + 1
        InternalTNF_Stop = False
    End Function
    Public Property Get InternalTNF_PrepareOnReceive()
        InternalTNF_PrepareOnReceive = Pending > 0
        If Pending > 0 Then Pending = Pending - 1
    End Property
    Public Sub InternalTNF_LeaveEvent()
    End Sub
End Class
Dim Host
Set Host = New FakeHost
Host.Pending = 3
Sub Host_OnReceive()
If Host.InternalTNF_Stop(12) Then Err.Raise 1100 + vbObjectError
    polls = polls + 1
If Host.InternalTNF_Stop(14) Then Err.Raise 1100 + vbObjectError
Host.InternalTNF_LeaveEvent
End Sub
If Host.InternalTNF_Stop(2) Then Err.Raise 1100 + vbObjectError
If polls = 0 Then
While Host.InternalTNF_PrepareOnReceive : Host_OnReceive : Wend
If Host.InternalTNF_Stop(4) Then Err.Raise 1100 + vbObjectError
    r = "then"
If Host.InternalTNF_Stop(6) Then Err.Raise 1100 + vbObjectError
Else
If Host.InternalTNF_Stop(8) Then Err.Raise 1100 + vbObjectError
    r = "else"
If Host.InternalTNF_Stop(10) Then Err.Raise 1100 + vbObjectError
End If
While Host.InternalTNF_PrepareOnReceive : Host_OnReceive : Wend
ok polls = 3 And r = "then", "generated hook and poll lines: " & polls & " " & r
ok stops = 9, "every hook ran: " & stops

' Default members called with (), recursive calls by the function's own name, and
' parenthesised callees.
Class Doubler
    Public Calls
    Public Default Function Apply(n)
        Calls = Calls + 1
        Apply = n * 2
    End Function
End Class
Class Counter
    Public Count
    Public Default Sub Bump()
        Count = Count + 1
    End Sub
End Class
Dim dbl, cnt
Set dbl = New Doubler
ok dbl(4) = 8, "x(args) calls the default member"
dbl 5
dbl(6)
ok dbl.Calls = 3, "x args and x(arg) as statements call it too: " & dbl.Calls
Set cnt = New Counter
cnt()
cnt()
ok cnt.Count = 2, "x() as a statement calls the default Sub: " & cnt.Count
Function Countdown(n)
    trace = trace & n
    If n > 0 Then Countdown(n - 1)
    Countdown = n
End Function
trace = ""
Countdown 3
ok trace = "3210", "f(n) as a statement inside f calls it again: " & trace
Dim depthCalls
Function NoArgs()
    depthCalls = depthCalls + 1
    If depthCalls < 3 Then NoArgs()
    NoArgs = depthCalls
End Function
depthCalls = 0
ok NoArgs() = 3, "f() as a statement inside f calls it again"
Function Twice2(x)
    Twice2 = x * 2
End Function
r = (Twice2)(21)
ok r = 42, "(f)(x) calls f: " & r
trace = ""
Call (((Countdown))) ((2))
ok trace = "210", "Call (((f))) ((x)) calls f: " & trace
