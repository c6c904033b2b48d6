' Eval, Execute, ExecuteGlobal and GetRef.
Dim x, y, f
x = 5
ok Eval("x + 1") = 6, "Eval sees globals"
ok Eval("x = 5") = True, "= in Eval compares"
Execute "y = x * 2"
ok y = 10, "Execute assigns globals"
ExecuteGlobal "Function Triple(n) : Triple = n * 3 : End Function"
ok Triple(3) = 9, "ExecuteGlobal defines a function"
ExecuteGlobal "Dim fromGlobal : fromGlobal = ""g"""
ok fromGlobal = "g", "ExecuteGlobal defines a variable"
Function UsesEval(a)
    Dim b
    b = 7
    UsesEval = Eval("a + b")
End Function
ok UsesEval(3) = 10, "Eval sees locals and parameters"
Function UsesExecute(a)
    Execute "a = a + 1"
    UsesExecute = a
End Function
ok UsesExecute(1) = 2, "Execute changes locals"
Sub SetThroughExecute(byref target)
    Execute "target = ""set"""
End Sub
Dim z
SetThroughExecute z
ok z = "set", "Execute writes through a ByRef parameter"
Class Holder
    Public Value
    Public Function Peek()
        Peek = Eval("Value & ""!""")
    End Function
End Class
Dim h
Set h = New Holder
h.Value = "v"
ok h.Peek() = "v!", "Eval inside a method sees the fields"
Execute "Class Dynamic : Public Name : End Class"
Set h = New Dynamic
h.Name = "dyn"
ok h.Name = "dyn", "Execute defines a class"
Execute "x = 1" & vbCrLf & "x = x + 1"
ok x = 2, "Execute of several lines"

Function Square(n)
    Square = n * n
End Function
Set f = GetRef("Square")
ok f(4) = 16, "GetRef"
Sub Collect(v)
    y = y & v
End Sub
y = ""
Set f = GetRef("Collect")
f "a"
f("b")
Call f("c")
ok y = "abc", "GetRef of a Sub"

On Error Resume Next
Set f = GetRef("NoSuchProcedure")
ok Err.Number = 5, "GetRef of a missing procedure: " & Err.Number
Err.Clear
x = Eval("1 / 0")
ok Err.Number = 11, "errors inside Eval"
Err.Clear
Execute "this is not VBScript"
ok Err.Number > 1000 And Err.Number < 1100, "syntax errors inside Execute: " & Err.Number
