#!/usr/bin/perl
# An RPC/encoded service written with SOAP::Lite, for the interoperability lane: it serves the
# postal-code lookup on 127.0.0.1, prints its port, answers at most MAX requests and ends by itself
# after SECONDS whatever happens. A repeated value goes as a multi-reference (href/id), as SOAP::Lite
# writes it.
use strict;
use warnings;
use SOAP::Transport::HTTP;

my ($max, $seconds) = @ARGV;
$max //= 5;
$seconds //= 30;
alarm $seconds;

package Cep;
sub ConsultaCep {
    my ($class, $hash, $cep, $info) = @_;
    die SOAP::Fault->faultcode('Server')->faultstring("CEP $cep desconhecido") if $cep eq '00000000';
    my $found = { cod_munic => '5002704', cep => $cep, uf => 'MS', nome_munic => 'Campo Grande' };
    return SOAP::Data->name('return' => [$found, $found]);
}

package main;
my $daemon = SOAP::Transport::HTTP::Daemon->new(LocalAddr => '127.0.0.1', LocalPort => 0, Reuse => 1)
    ->dispatch_with({ 'urn:U_VTQ-IVTQCep' => 'Cep' });
$| = 1;
print $daemon->sockport, "\n";
for (1 .. $max) {
    my $connection = $daemon->accept or last;
    while (my $request = $connection->get_request) {
        $daemon->request($request);
        $daemon->SOAP::Transport::HTTP::Server::handle;
        $connection->send_response($daemon->response);
    }
    $connection->close;
}
