-- Recursive function calls.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local t0 = os.clock()
local r = fib(30)
local t = os.clock() - t0
print(string.format("result=%d time=%.6f", r, t))
