-- String building: the pieces collected in a table and joined, then the text scanned.
local function build(n)
  local parts = {}
  for i = 1, n do
    parts[i] = string.char(65 + i % 26) .. tostring(i % 10)
  end
  return table.concat(parts)
end
local function countA(s)
  local n = 0
  local pos = string.find(s, "A0", 1, true)
  while pos do
    n = n + 1
    pos = string.find(s, "A0", pos + 1, true)
  end
  return n
end
local t0 = os.clock()
local text = build(300000)
local r = #text + countA(text) + #string.upper(string.sub(text, 100, 1099))
local t = os.clock() - t0
print(string.format("result=%d time=%.6f", r, t))
