' Scripting.Dictionary.
Dim d, k, s, keys, items
Set d = CreateObject("Scripting.Dictionary")
ok d.Count = 0, "new Dictionary is empty"
d.Add "a", 1
d.Add "b", "two"
d.Add 3, "three"
ok d.Count = 3, "Count"
ok d.Exists("a") And Not d.Exists("A"), "keys compare exactly"
ok d("b") = "two" And d.Item("b") = "two", "Item is the default member"
ok d(3) = "three", "numeric keys"
ok d(3.0) = "three", "numbers compare by value"
ok Not d.Exists("3"), "the text ""3"" is another key"
d("a") = 10
ok d("a") = 10, "assigning an existing key"
d("new") = "n"
ok d.Count = 4 And d("new") = "n", "assigning a new key adds it"
ok IsEmpty(d("missing")), "reading a missing key gives Empty"
ok d.Exists("missing") And d.Count = 5, "and adds the key"
d.Remove "missing"
ok Not d.Exists("missing"), "Remove"
keys = d.Keys
items = d.Items
ok UBound(keys) = 3 And keys(0) = "a" And keys(3) = "new", "Keys in the order of adding"
ok items(1) = "two", "Items"
s = ""
For Each k In d
    s = s & k & "=" & d(k) & ";"
Next
ok s = "a=10;b=two;3=three;new=n;", "For Each gives the keys: " & s
d.Key("b") = "bee"
ok d.Exists("bee") And Not d.Exists("b") And d("bee") = "two", "Key renames"
d.RemoveAll
ok d.Count = 0, "RemoveAll"
d.CompareMode = vbTextCompare
d.Add "Key", 1
ok d.Exists("KEY") And d("key") = 1, "text comparison"
ok d.CompareMode = 1, "CompareMode reads back"
Dim o
Set o = CreateObject("Scripting.Dictionary")
d.Add o, "object key"
ok d(o) = "object key", "objects as keys"
Set d("obj") = o
ok d("obj") Is o, "Set of an item"
ok TypeName(d) = "Dictionary", "TypeName"
' A dictionary inside itself must not hang or leak.
d.Add "self", d
' Errors.
On Error Resume Next
d.Add "Key", 2
ok Err.Number = 457, "Add of an existing key: " & Err.Number
Err.Clear
d.Remove "nothing here"
ok Err.Number = 32811, "Remove of a missing key: " & Err.Number
Err.Clear
d.CompareMode = 0
ok Err.Number = 5, "CompareMode of a filled Dictionary: " & Err.Number
Err.Clear
d.Key("nothing here") = "x"
ok Err.Number = 32811, "Key of a missing key"
Err.Clear
' Many entries.
Dim big, i, total
Set big = CreateObject("Scripting.Dictionary")
For i = 1 To 1000
    big.Add "k" & i, i
Next
For i = 1 To 1000 Step 2
    big.Remove "k" & i
Next
total = 0
For Each k In big
    total = total + big(k)
Next
ok big.Count = 500 And total = 250500, "many adds and removes"
ok big.Keys()(0) = "k2", "order after removing"

' Churn: adds, removes, renames and adds again keep every entry findable and in order.
Dim churn, expected, j, keyList, pass
Set churn = CreateObject("Scripting.Dictionary")
For pass = 1 To 3
    For i = 1 To 700
        churn("c" & pass & "_" & i) = i
    Next
    For i = 1 To 700 Step 3
        churn.Remove "c" & pass & "_" & i
    Next
    For i = 2 To 700 Step 3
        churn.Key("c" & pass & "_" & i) = "r" & pass & "_" & i
    Next
Next
expected = 0
For pass = 1 To 3
    For i = 1 To 700
        If i Mod 3 <> 1 Then expected = expected + 1
    Next
Next
ok churn.Count = expected, "count after churn: " & churn.Count & " of " & expected
j = 0
For pass = 1 To 3
    For i = 1 To 700
        If i Mod 3 = 2 Then
            If Not churn.Exists("r" & pass & "_" & i) Or churn.Exists("c" & pass & "_" & i) Then j = j + 1
        ElseIf i Mod 3 = 0 Then
            If churn("c" & pass & "_" & i) <> i Then j = j + 1
        ElseIf churn.Exists("c" & pass & "_" & i) Then
            j = j + 1
        End If
    Next
Next
ok j = 0, "every key findable after churn: " & j & " wrong"
keyList = churn.Keys()
ok keyList(0) = "r1_2" And keyList(1) = "c1_3" And keyList(UBound(keyList)) = "c3_699", "insertion order after churn: " & keyList(0) & " " & keyList(1) & " " & keyList(UBound(keyList))
Set churn = CreateObject("Scripting.Dictionary")
churn.CompareMode = vbTextCompare
For i = 1 To 300
    churn.Add "Key" & i, i
Next
ok churn.Exists("KEY150") And churn("key300") = 300 And churn.Count = 300, "text compare with many keys"
