#!/usr/bin/env bash
# The interoperability lane's RPC/encoded case: orvan-soap against a SOAP::Lite service on
# 127.0.0.1 that shares a repeated value through href/id, then against the same service's fault.
# Usage: rpc-lane.sh ORVAN_SOAP
set -euo pipefail
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# At most 3 requests and 30 seconds: the server ends by itself whatever the lane does.
perl "$here/rpc-server.pl" 3 30 >"$work/port" 2>"$work/server.log" &
pid=$!
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
port=$(head -n1 "$work/port")
[ -n "$port" ] || { echo "the SOAP::Lite server did not start"; cat "$work/server.log"; exit 1; }
endpoint=http://127.0.0.1:$port/
passed=0 failed=0
check() { # name, then a command that must succeed
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

"$tool" --timeout 10000 --endpoint "$endpoint" IVTQCep ConsultaCep cep=79002000 pHashAut=h pInfo=i \
    >"$work/answer" 2>"$work/answer.err" || true
check "both shared values decoded" test "$(grep -c '>79002000</' "$work/answer")" -eq 2
check "members of the shared value" test "$(grep -c '>Campo Grande</' "$work/answer")" -eq 2

if "$tool" --timeout 10000 --endpoint "$endpoint" IVTQCep ConsultaCep cep=00000000 >"$work/fault" 2>"$work/fault.err"; then
    check "a fault ends non-zero" false
else
    check "the service's fault text" grep -q 'SOAP fault soap:Server: CEP 00000000 desconhecido' "$work/fault.err"
fi

if [ "$failed" -gt 0 ]; then
    echo "--- answer"; cat "$work/answer" "$work/answer.err"; echo "--- server"; cat "$work/server.log"
fi
echo "interop: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
