-- Dictionary use: string keys added, looked up, updated and counted; each key is
-- built into a variable first, in every loop.
local function work(n)
  local d, count = {}, 0
  for i = 1, n do
    local k = "key" .. i
    if d[k] ~= nil then error("duplicate") end
    d[k] = i
    count = count + 1
  end
  local total = 0
  for i = 1, n * 2 do
    local k = "key" .. i
    if d[k] ~= nil then
      total = total + d[k]
      d[k] = d[k] + 1
    end
  end
  for i = 1, n, 3 do
    local k = "key" .. i
    if d[k] == nil then error("missing") end
    d[k] = nil
    count = count - 1
  end
  return total + count
end
local t0 = os.clock()
local r = work(200000)
local t = os.clock() - t0
print(string.format("result=%d time=%.6f", r, t))
