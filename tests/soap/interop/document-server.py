#!/usr/bin/python3
"""A document/literal service written with spyne, for the interoperability lane.

It serves the trip-monitoring request's insertion on 127.0.0.1 in the namespaces a WCF service
uses, prints its port, and writes every request it receives (SOAPAction line, then the body) to
LOG for the lane to read. Besides the service, three paths answer as a broken server does: an
HTTP 500 without a SOAP fault, a 404, and one that stays silent past the client's time-out.
It answers at most MAX requests and ends by itself after SECONDS whatever happens.
Usage: document-server.py LOG MAX SECONDS
"""
import io
import logging
import signal
import sys
import time
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, Array, Boolean, ComplexModel, Fault, Integer, Long, ServiceBase, Unicode, rpc
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

log_path, max_requests, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
signal.alarm(seconds)
logging.disable(logging.CRITICAL)

RETORNO = "http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno"
INTEGRACAO_RETORNO = "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno"
INTEGRACAO = "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo"


class RetornoMensagem(ComplexModel):
    __namespace__ = RETORNO
    Mensagem = Unicode


class RetornoModelo(ComplexModel):
    __namespace__ = RETORNO
    MensagensErro = Array(RetornoMensagem).customize(min_occurs=1, nillable=True)
    TransacaoOk = Boolean


class RetornoInsereSMP(RetornoModelo):
    __namespace__ = INTEGRACAO_RETORNO
    AnoSMP = Integer
    IdSMP = Long
    NumeroSMP = Integer


class SMPModeloIntegracao(ComplexModel):
    __namespace__ = INTEGRACAO
    AnoSMP = Integer
    NomeRota = Unicode
    Observacao = Unicode


class ISMP(ServiceBase):
    @rpc(Integer, SMPModeloIntegracao, _returns=RetornoInsereSMP)
    def InsereSMP(ctx, token, smp):
        if token == 0:
            raise Fault(faultcode="Client", faultstring="token 0 recusado")
        # The year is left out of the answer and the error list goes as nil: the client must keep
        # both apart from a value.
        return RetornoInsereSMP(TransacaoOk=True, IdSMP=9000000001, NumeroSMP=smp.AnoSMP + token,
                                MensagensErro=None)


service = WsgiApplication(Application([ISMP], tns="http://tempuri.org/", in_protocol=Soap11(),
                                      out_protocol=Soap11()))


def logged(environ, start_response):
    body = environ["wsgi.input"].read(int(environ.get("CONTENT_LENGTH") or 0))
    with open(log_path, "ab") as log:
        log.write(b"SOAPAction: " + environ.get("HTTP_SOAPACTION", "(none)").encode() + b"\n" + body + b"\n")
    path = environ.get("PATH_INFO", "/")
    if path == "/erro-500":
        start_response("500 Internal Server Error", [("Content-Type", "text/plain")])
        return [b"internal error\n"]
    if path == "/silencio":
        time.sleep(seconds)
    if path != "/":
        start_response("404 Not Found", [("Content-Type", "text/plain")])
        return [b"not found\n"]
    environ["wsgi.input"] = io.BytesIO(body)
    return service(environ, start_response)


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


server = make_server("127.0.0.1", 0, logged, handler_class=QuietHandler)
print(server.server_port, flush=True)
for _ in range(max_requests):
    server.handle_request()
