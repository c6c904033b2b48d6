' Arrays: Dim, several dimensions, ReDim [Preserve], Erase, bounds, copies.
Dim a(3)
ok UBound(a) = 3 And LBound(a) = 0, "Dim a(3) has indexes 0 to 3"
ok IsEmpty(a(0)), "elements start Empty"
a(0) = "x"
a(3) = 5
ok a(0) = "x" And a(3) = 5, "element assignment"
ok IsArray(a), "IsArray"
ok TypeName(a) = "Variant()", "TypeName of an array"
ok VarType(a) = 8204, "VarType of an array"

Dim m(2, 3)
ok UBound(m, 1) = 2 And UBound(m, 2) = 3, "two dimensions"
m(2, 3) = "corner"
m(1, 2) = 12
ok m(2, 3) = "corner" And m(1, 2) = 12, "two-dimensional elements"
Dim i, j, n
n = 0
For i = 0 To 2
    For j = 0 To 3
        m(i, j) = i * 10 + j
    Next
Next
ok m(2, 1) = 21, "filled by loops"
n = 0
Dim item
For Each item In m
    n = n + 1
Next
ok n = 12, "For Each visits every element"
Dim cube(1, 1, 1)
cube(1, 0, 1) = "deep"
ok cube(1, 0, 1) = "deep" And UBound(cube, 3) = 1, "three dimensions"

Dim dyn()
ReDim dyn(4)
ok UBound(dyn) = 4, "ReDim"
dyn(4) = "last"
ReDim Preserve dyn(6)
ok dyn(4) = "last" And UBound(dyn) = 6, "ReDim Preserve keeps elements"
ReDim Preserve dyn(2)
ok UBound(dyn) = 2, "ReDim Preserve can shrink"
ReDim dyn(2)
ok IsEmpty(dyn(0)), "ReDim without Preserve empties"
ReDim dyn(-1)
ok UBound(dyn) = -1, "ReDim to no elements"
ReDim grid(1, 2)
grid(1, 2) = "g"
ReDim Preserve grid(1, 4)
ok grid(1, 2) = "g" And UBound(grid, 2) = 4, "ReDim Preserve of the last dimension"
Sub MakeLocal()
    ReDim localArr(3)
    localArr(3) = 1
    ok UBound(localArr) = 3, "ReDim declares a local"
End Sub
MakeLocal

' Arrays are copied on assignment.
Dim b, c
b = Array(1, 2, 3)
c = b
c(0) = 100
ok b(0) = 1 And c(0) = 100, "assignment copies the array"
ok UBound(Array()) = -1, "Array() is empty"
ok Array(1, "a", True)(1) = "a", "Array() with mixed values"

' Arrays inside arrays.
Dim outer
outer = Array(Array(1, 2), Array(3, 4))
ok outer(1)(0) = 3, "nested arrays"

' Erase.
Dim fixed(2)
fixed(1) = "v"
Erase fixed
ok UBound(fixed) = 2 And IsEmpty(fixed(1)), "Erase of a fixed array empties the elements"
ReDim dyn(3)
Erase dyn
On Error Resume Next
n = UBound(dyn)
ok Err.Number = 9, "Erase of a dynamic array releases it: " & Err.Number
Err.Clear

' Errors.
n = a(4)
ok Err.Number = 9, "index above the upper bound: " & Err.Number
Err.Clear
n = a(-1)
ok Err.Number = 9, "negative index"
Err.Clear
n = m(1)
ok Err.Number = 9, "wrong number of indexes"
Err.Clear
ReDim a(5)
ok Err.Number = 10, "ReDim of a fixed array: " & Err.Number
Err.Clear
ReDim a("abc")
ok Err.Number = 10, "ReDim of a fixed array is 10 before its bound is converted: " & Err.Number
Err.Clear
n = UBound(5)
ok Err.Number = 13, "UBound of a value that is no array: " & Err.Number
Err.Clear
n = UBound(m, 3)
ok Err.Number = 9, "UBound of a missing dimension"
Err.Clear
Dim scalar
scalar = 5
scalar(0) = 1
ok Err.Number = 13, "indexing a value that is no array: " & Err.Number
Err.Clear
ReDim Preserve grid(2, 4)
ok Err.Number = 9, "ReDim Preserve may change only the last dimension: " & Err.Number
Err.Clear
Sub Grow(x)
    ReDim Preserve dyn(10)
    x = "changed"
End Sub
ReDim dyn(3)
Grow dyn(1)
ok Err.Number = 10, "ReDim while an element is passed by reference: " & Err.Number
Err.Clear
n = a(1.6)
ok Err.Number = 0, "fractional indexes are rounded"
a(1.6) = "two"
ok a(2) = "two", "1.6 rounds to 2"

' ReDim of an array declared with its size is 10 wherever it is reached; a copy of
' such an array is an ordinary one.
Dim fixedG(2), fixed2(1, 1)
Sub ReDimGlobal()
    ReDim fixedG(5)
End Sub
ReDimGlobal
ok Err.Number = 10 And UBound(fixedG) = 2, "ReDim of a fixed global from a Sub: " & Err.Number
Err.Clear
ReDim fixed2(3, 3)
ok Err.Number = 10, "ReDim of a fixed two-dimensional array"
Err.Clear
ReDim Preserve fixedG(4)
ok Err.Number = 10 And UBound(fixedG) = 2, "ReDim Preserve of a fixed array"
Err.Clear
Sub ReDimLocal()
    Dim own(1)
    ReDim own(3)
End Sub
ReDimLocal
ok Err.Number = 10, "ReDim of a fixed local"
Err.Clear
Sub ReDimParam(p)
    ReDim p(7)
End Sub
ReDimParam fixedG
ok Err.Number = 10 And UBound(fixedG) = 2, "ReDim of a fixed array passed by reference"
Err.Clear
On Error GoTo 0
Dim copyOfFixed
copyOfFixed = fixedG
ReDim copyOfFixed(7)
ok UBound(copyOfFixed) = 7 And UBound(fixedG) = 2, "a copy of a fixed array may be resized"
Sub ReDimByVal(ByVal p)
    ReDim p(6)
    trace = UBound(p)
End Sub
Dim trace
ReDimByVal fixedG
ok trace = 6, "a fixed array passed ByVal arrives as an ordinary copy"
Function FixedResult()
    Dim own(1)
    FixedResult = own
End Function
copyOfFixed = FixedResult()
ReDim Preserve copyOfFixed(3)
ok UBound(copyOfFixed) = 3, "a function's result copied from a fixed array"
