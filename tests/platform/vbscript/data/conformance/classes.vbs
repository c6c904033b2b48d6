' Classes: fields, methods, properties, the default member, Initialize and Terminate.
Dim log
log = ""

Class Counter
    Private m_count
    Public Name
    Dim Tags(2)

    Private Sub Class_Initialize()
        m_count = 0
        Name = "unnamed"
        log = log & "init;"
    End Sub

    Private Sub Class_Terminate()
        log = log & "term(" & Name & ");"
    End Sub

    Public Sub Add(n)
        m_count = m_count + n
    End Sub

    Public Function Twice()
        Twice = m_count * 2
    End Function

    Public Property Get Count()
        Count = m_count
    End Property

    Public Property Let Count(v)
        If v < 0 Then Err.Raise 5
        m_count = v
    End Property

    Public Property Get Self()
        Set Self = Me
    End Property

    Public Sub Bump()
        Add 1
        Me.Add 1
    End Sub

    Private Function Hidden()
        Hidden = "hidden"
    End Function

    Public Function CallsHidden()
        CallsHidden = Hidden() & "/" & Me.Hidden()
    End Function
End Class

Dim c, c2
Set c = New Counter
ok log = "init;", "Class_Initialize runs at New"
ok TypeName(c) = "Counter", "TypeName of an instance"
ok IsObject(c), "IsObject"
c.Add 5
ok c.Count = 5, "method and Property Get"
c.Count = 9
ok c.Count = 9, "Property Let"
ok c.Twice() = 18, "Function method"
ok c.Twice = 18, "Function method without parentheses"
c.Bump
ok c.Count = 11, "methods calling methods, with and without Me"
c.Name = "first"
ok c.Name = "first", "public field"
c.Tags(1) = "t"
ok c.Tags(1) = "t", "array field"
ok c.Self Is c, "Set in Property Get, Me"
ok c.CallsHidden() = "hidden/hidden", "private methods inside the class"
Set c2 = c
ok c2 Is c, "Set copies the reference"
c2.Add 1
ok c.Count = 12, "both names reach one object"
Set c2 = Nothing
ok log = "init;", "no Terminate while a reference remains"
Set c = Nothing
ok log = "init;term(first);", "Class_Terminate when the last reference goes: " & log

On Error Resume Next
Set c = New Counter
c.Count = -1
ok Err.Number = 5, "Err.Raise inside a Property Let"
Err.Clear
Dim v
v = c.Hidden()
ok Err.Number = 438, "private members are not reachable from outside: " & Err.Number
Err.Clear
c.NoSuchThing
ok Err.Number = 438, "unknown member: " & Err.Number
Err.Clear
v = c
ok Err.Number = 438, "an object without default member has no value: " & Err.Number
Err.Clear
On Error GoTo 0

' Default member and Property Set.
Class Wrapper
    Private m_items
    Private m_inner

    Private Sub Class_Initialize()
        Set m_items = CreateObject("Scripting.Dictionary")
    End Sub

    Public Default Property Get Item(key)
        Item = m_items(key)
    End Property

    Public Property Let Item(key, value)
        m_items(key) = value
    End Property

    Public Property Set Inner(o)
        Set m_inner = o
    End Property

    Public Property Get Inner()
        Set Inner = m_inner
    End Property
End Class

Dim w
Set w = New Wrapper
w.Item("a") = 1
ok w("a") = 1, "default Property Get with an argument"
ok w.Item("a") = 1, "default member by name"
Set w.Inner = New Counter
ok TypeName(w.Inner) = "Counter", "Property Set"
w.Inner.Add 3
ok w.Inner.Count = 3, "member chains"

Class WithDefaultFunction
    Public Default Function Run(x)
        Run = x * 10
    End Function
End Class
Dim f
Set f = New WithDefaultFunction
ok f(4) = 40, "default Function"

Class ListNode
    Public Value
    Public NextNode
End Class
Dim head, node, i, total
Set head = Nothing
For i = 1 To 5
    Set node = New ListNode
    node.Value = i
    Set node.NextNode = head
    Set head = node
Next
total = 0
Set node = head
Do Until node Is Nothing
    total = total + node.Value
    Set node = node.NextNode
Loop
ok total = 15, "a linked list of objects"

' Terminate of an object that goes with a procedure's local variable.
Sub UseLocal()
    Dim local
    Set local = New Counter
    local.Name = "local"
End Sub
log = ""
UseLocal
ok log = "init;term(local);", "Terminate when a procedure ends: " & log

' Two instances keep their own fields.
Dim p1, p2
Set p1 = New Counter
Set p2 = New Counter
p1.Add 1
p2.Add 2
ok p1.Count = 1 And p2.Count = 2, "separate instances"

' With on an instance.
With p1
    .Add 10
    ok .Count = 11, "With and an instance"
End With

' Is and Nothing.
ok Not (p1 Is p2), "different instances"
Dim nothingYet
ok IsEmpty(nothingYet), "not yet set"
Set nothingYet = Nothing
ok nothingYet Is Nothing, "set to Nothing"
On Error Resume Next
nothingYet.Add 1
ok Err.Number = 424, "member of Nothing: " & Err.Number
Err.Clear
Set v = 5
ok Err.Number = 424, "Set of a value that is no object: " & Err.Number
Err.Clear
Set v = New NoSuchClass
ok Err.Number = 506, "unknown class: " & Err.Number
On Error GoTo 0

' IsNumeric looks at an object's default property.
Class NumberText
    Public Text
    Public Default Property Get Value()
        Value = Text
    End Property
End Class
Dim numText
Set numText = New NumberText
numText.Text = "12.5"
ok IsNumeric(numText), "IsNumeric of an object whose default property is numeric text"
numText.Text = "twelve"
ok Not IsNumeric(numText), "IsNumeric of an object whose default property is no number"
ok Not IsNumeric(Nothing), "IsNumeric(Nothing)"
ok Not IsNumeric(New NoDefault), "IsNumeric of an object without a default member"
Class NoDefault
    Public x
End Class
