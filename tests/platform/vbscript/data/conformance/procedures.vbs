' Sub and Function: arguments by reference and by value, Call, hoisting, recursion.
ok Later(2) = 4, "procedures can be called before their definition"
Function Later(v)
    Later = v * 2
End Function

Sub Increment(n)
    n = n + 1
End Sub
Sub IncrementByVal(ByVal n)
    n = n + 1
End Sub
Sub IncrementByRef(ByRef n)
    n = n + 1
End Sub

Dim a, b, arr
a = 1
Increment a
ok a = 2, "arguments are ByRef by default"
IncrementByVal a
ok a = 2, "ByVal"
IncrementByRef a
ok a = 3, "ByRef"
Increment (a)
ok a = 3, "a parenthesised argument is passed by value"
Call Increment(a)
ok a = 4, "Call passes by reference"
Call Increment((a))
ok a = 4, "Call with double parentheses passes by value"
Increment a + 0
ok a = 4, "an expression is passed by value"
arr = Array(10, 20, 30)
Increment arr(1)
ok arr(1) = 21, "array elements are passed by reference"
Dim grid(2, 2)
grid(1, 2) = 5
Increment grid(1, 2)
ok grid(1, 2) = 6, "elements of two-dimensional arrays by reference"

Function AddAll(x, y, z)
    AddAll = x + y + z
End Function
ok AddAll(1, 2, 3) = 6, "three arguments"
b = AddAll(1, 2, 3)
ok b = 6, "function result in assignment"
AddAll 1, 2, 3
Call AddAll(1, 2, 3)

Function NoResult()
End Function
ok IsEmpty(NoResult()), "a function without assignment returns Empty"
ok IsEmpty(NoResult), "called without parentheses"

Function Factorial(n)
    If n <= 1 Then
        Factorial = 1
    Else
        Factorial = n * Factorial(n - 1)
    End If
End Function
ok Factorial(10) = 3628800, "recursion"

Function UsesOwnName(n)
    UsesOwnName = n
    UsesOwnName = UsesOwnName + 1
End Function
ok UsesOwnName(5) = 6, "the function name reads the result so far"

Function EarlyExit(n)
    EarlyExit = "start"
    If n > 0 Then Exit Function
    EarlyExit = "end"
End Function
ok EarlyExit(1) = "start", "Exit Function"
ok EarlyExit(0) = "end", "no Exit Function"

Dim trace
Sub Tracer(n)
    trace = trace & n
    If n = 2 Then Exit Sub
    trace = trace & "."
End Sub
trace = ""
Tracer 1
Tracer 2
ok trace = "1.2", "Exit Sub"

' Locals, globals and implicit variables.
Dim g
g = "global"
Sub ReadGlobal()
    trace = g
End Sub
ReadGlobal
ok trace = "global", "procedures see globals"
Sub ShadowGlobal()
    Dim g
    g = "local"
    trace = g
End Sub
ShadowGlobal
ok trace = "local" And g = "global", "a local hides the global"
Sub Implicit()
    undeclaredLocal = 5
    trace = undeclaredLocal
End Sub
Implicit
ok trace = 5, "implicit local"
ok IsEmpty(undeclaredLocal), "implicit locals stay local"
implicitGlobal = 7
Sub ReadImplicitGlobal()
    trace = implicitGlobal
End Sub
ReadImplicitGlobal
ok trace = 7, "implicit globals are global"
Sub StaticTest()
    Dim counter
    counter = counter + 1
    trace = counter
End Sub
StaticTest
StaticTest
ok trace = 1, "locals start Empty at every call"

' Arrays as arguments.
Sub Fill(arrayArg)
    arrayArg(0) = "filled"
End Sub
Dim target(1)
Fill target
ok target(0) = "filled", "arrays are passed by reference"
Sub FillByVal(ByVal arrayArg)
    arrayArg(0) = "copy"
End Sub
FillByVal target
ok target(0) = "filled", "ByVal arrays are copies"
Function MakeArray()
    MakeArray = Array(1, 2)
End Function
ok UBound(MakeArray()) = 1, "an array as result"
ok MakeArray()(1) = 2, "indexing a function's result"

' Objects as arguments.
Sub AddKey(dict)
    dict.Add "key", "value"
End Sub
Dim dd
Set dd = CreateObject("Scripting.Dictionary")
AddKey dd
ok dd.Exists("key"), "objects as arguments"
Function NewDict()
    Set NewDict = CreateObject("Scripting.Dictionary")
End Function
ok TypeName(NewDict()) = "Dictionary", "Set on the function name returns an object"
Sub Replace1(byref obj)
    Set obj = Nothing
End Sub
Replace1 dd
ok dd Is Nothing, "Set on a ByRef parameter"

' Private and Public procedures are all callable.
Private Sub PrivateOne()
    trace = "private"
End Sub
Public Function PublicOne()
    PublicOne = "public"
End Function
PrivateOne
ok trace = "private" And PublicOne = "public", "Private and Public"

' Wrong argument counts.
On Error Resume Next
b = AddAll(1, 2)
ok Err.Number = 450, "too few arguments: " & Err.Number
Err.Clear
Increment 1, 2
ok Err.Number = 450, "too many arguments"
Err.Clear
NotDefinedAnywhere 1
ok Err.Number = 13, "an unknown procedure is Type mismatch: " & Err.Number
Err.Clear
' A constant passed by reference stays unchanged.
Const TEN = 10
Increment TEN
ok TEN = 10, "constants are passed by value"
On Error GoTo 0

' A procedure defined twice: the last definition wins, also for calls before it.
ok Twice() = "second", "the later of two definitions is called: " & Twice()
Function Twice()
    Twice = "first"
End Function
Function Twice()
    Twice = "second"
End Function
Sub TwiceSub(ByRef v)
    v = 1
End Sub
Sub TwiceSub(ByRef v, w)
    v = w
End Sub
b = 0
TwiceSub b, 7
ok b = 7, "the later Sub with its own parameters"

' Procedures defined inside a block of the module are there from the start.
ok Hidden(2) = 4, "a Function inside If False Then is callable"
If False Then
    Function Hidden(n)
        Hidden = n * 2
    End Function
    Sub HiddenSub()
        trace = "hidden sub"
    End Sub
End If
HiddenSub
ok trace = "hidden sub", "a Sub inside If False Then is callable"
For b = 1 To 0
    Private Function InLoop()
        InLoop = "loop"
    End Function
Next
ok InLoop() = "loop", "a Function inside a loop that never runs"

' A procedure's body and its End on the header's line.
Sub OneLiner() trace = "one line" End Sub
Function OneLinerF(n) OneLinerF = n + 1 End Function
Sub OneLinerIf(n) If n > 0 Then trace = "positive" Else trace = "other" End Sub
Class OneLineClass
    Public v
    Sub SetIt() v = 3 End Sub End Class
OneLiner
ok trace = "one line", "Sub f() x = 1 End Sub"
ok OneLinerF(1) = 2, "Function f(n) f = n + 1 End Function"
OneLinerIf 1
ok trace = "positive", "a single-line If before End Sub"
Set b = New OneLineClass
b.SetIt
ok b.v = 3, "End Sub End Class on one line"

' Outside classes Me is the script's global scope: one object at module level, in
' procedures and in Eval, whose members are the global procedures and variables.
Dim scope, meCount, meArg
Set scope = Me
meCount = 0
Sub CountMe(by)
    meCount = meCount + by
End Sub
Function TwiceMe(n)
    TwiceMe = 2 * n
End Function
Function MeInProcedure()
    Set MeInProcedure = Me
End Function
Sub ChangeArg(x)
    x = "changed"
End Sub
Me.CountMe 2
Call Me.CountMe(3)
ok meCount = 5, "a global Sub called as Me.Name: " & meCount
ok Me.TwiceMe(4) = 8, "a global Function as Me.Name"
ok Me Is scope And MeInProcedure() Is scope And Eval("Me") Is scope, "Me is one object"
Me.meCount = 10
ok meCount = 10 And Me.meCount = 10, "global variables are members of Me"
With Me
    .CountMe 1
End With
ok meCount = 11, "With Me"
meArg = "kept"
Me.ChangeArg meArg
ok meArg = "changed", "arguments by reference through Me"
Me.ok True, "the host's functions are members of Me too"
Sub MeErrors()
    On Error Resume Next
    Me.NoSuchProcedure
    ok Err.Number = 438, "Me.Unknown raises 438: " & Err.Number
End Sub
MeErrors
