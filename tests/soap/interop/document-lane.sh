#!/usr/bin/env bash
# The interoperability lane's document/literal case: orvan-soap against a spyne service on 127.0.0.1
# in a WCF service's namespaces. Checks the values decoded, the fault, what the service received
# (SOAPAction, namespaces, element order, empty against absent), and that an HTTP error without a
# fault, a 404 and a silent server each end in one clear error.
# Usage: document-lane.sh ORVAN_SOAP
set -euo pipefail
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lane.sh"
# At most 5 requests and 20 seconds: the server ends by itself whatever the lane does. Debian's
# python, where spyne is installed, not whichever python comes first on PATH.
start_server spyne /usr/bin/python3 "$here/document-server.py" "$work/received" 5 20
endpoint=http://127.0.0.1:$port
contains() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }
call() { # output name, path, time-out, then the operation's arguments
    local out=$1 path=$2 timeout=$3; shift 3
    "$tool" --timeout "$timeout" --endpoint "$endpoint$path" ISMP InsereSMP "$@" >"$work/$out" 2>"$work/$out.err"
}
fails_clearly() { # output name, expected error text: non-zero, one error line, no answer printed
    [ ! -s "$work/$1" ] && [ "$(wc -l <"$work/$1.err")" -eq 1 ] && contains "$work/$1.err" "$2"
}

call answer / 10000 token=7 smp.AnoSMP=2026 smp.NomeRota=Norte smp.Observacao= || true
sed -n 2p "$work/received" >"$work/request"
retorno='xmlns:n1="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno"'
check "values decoded" contains "$work/answer" '<n1:NumeroSMP>2033</n1:NumeroSMP>'
check "a 64-bit value decoded" contains "$work/answer" '<n1:IdSMP>9000000001</n1:IdSMP>'
check "the result's namespace" contains "$work/answer" "$retorno"
check "an inherited member in its own namespace" \
    contains "$work/answer" '<n3:TransacaoOk xmlns:n3="http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno">true<'
check "a nil member stays nil" grep -q '<n2:MensagensErro [^>]*xsi:nil="true"/>' "$work/answer"
check "an absent member stays absent" lacks "$work/answer" 'AnoSMP'
check "SOAPAction as the service names it" test "$(head -n1 "$work/received")" = 'SOAPAction: "http://tempuri.org/ISMP/InsereSMP"'
check "operation and parameter in the service's namespace" \
    contains "$work/request" '<NS1:InsereSMP xmlns:NS1="http://tempuri.org/"><NS1:token>7</NS1:token>'
check "members in their type's namespace, in declared order" \
    contains "$work/request" '<n1:smp xmlns:n1="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo"><n1:AnoSMP>2026</n1:AnoSMP><n1:NomeRota>Norte</n1:NomeRota><n1:Observacao></n1:Observacao></n1:smp>'
check "an unset optional member is left out" lacks "$work/request" 'IdSMP'
check "an empty text is sent empty, not nil" lacks "$work/request" 'nil'

if call fault / 10000 token=0 smp.AnoSMP=2026; then
    check "a fault ends non-zero" false
else
    check "the service's fault" fails_clearly fault 'SOAP fault soap11env:Client: token 0 recusado'
fi
for case in "erro-500|answered HTTP 500" "nada|answered HTTP 404"; do
    path=${case%%|*}
    if call "$path" "/$path" 10000 token=1 smp.AnoSMP=2026; then
        check "HTTP error on /$path ends non-zero" false
    else
        check "HTTP error on /$path" fails_clearly "$path" "${case#*|}"
    fi
done
# Last: the silent path holds the single-threaded server until it ends.
if call silencio /silencio 700 token=1 smp.AnoSMP=2026; then
    check "a silent server ends non-zero" false
else
    check "a silent server's time-out" fails_clearly silencio 'did not answer within 700 ms'
fi

if [ "$failed" -gt 0 ]; then
    for f in "$work"/answer* "$work"/fault* "$work"/erro-500* "$work"/nada* "$work"/silencio*; do
        echo "--- $f"; cat "$f"
    done
    echo "--- received"; cat "$work/received"; echo "--- server"; cat "$work/server.log"
fi
echo "interop: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
