#!/usr/bin/env bash
# The interoperability lane's RPC/encoded case: orvan-soap against a SOAP::Lite service on
# 127.0.0.1 that shares a repeated value through href/id, then against the same service's fault.
# Usage: rpc-lane.sh ORVAN_SOAP
set -euo pipefail
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lane.sh"
# At most 3 requests and 30 seconds: the server ends by itself whatever the lane does.
start_server SOAP::Lite perl "$here/rpc-server.pl" 3 30
endpoint=http://127.0.0.1:$port/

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
