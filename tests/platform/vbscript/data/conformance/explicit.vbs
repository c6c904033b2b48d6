Option Explicit
' With Option Explicit, using a name that was never declared is error 500.
Dim declared
declared = 1

' ReDim declares the array it names, in the module and in a procedure.
ReDim created(2)
ok UBound(created) = 2, "ReDim declares a global"
created(1) = "x"
ok created(1) = "x", "the declared array is usable"
Function LocalReDim()
    ReDim localArray(3)
    localArray(3) = 4
    LocalReDim = UBound(localArray) + localArray(3)
End Function
ok LocalReDim() = 7, "ReDim declares a local"

On Error Resume Next
undeclared = 5
ok Err.Number = 500, "assignment to an undeclared name: " & Err.Number
ok Err.Description = "Variable is undefined", "its description: " & Err.Description
Err.Clear
declared = undeclaredToo + 1
ok Err.Number = 500, "reading an undeclared name"
Err.Clear
Sub UsesUndeclared()
    inner = 1
End Sub
UsesUndeclared
ok Err.Number = 500, "inside a procedure"
Err.Clear
ExecuteGlobal "Dim lateGlobal : lateGlobal = 3"
ok Err.Number = 0, "ExecuteGlobal declares"
ok Eval("lateGlobal") = 3, "a global declared later is found"
