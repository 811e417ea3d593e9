# The probes' seam tests' network: an address on a link of this sandbox
# where no machine answers (its neighbour entry names a MAC nobody owns), so
# that echo requests and connects to it stay in flight.
#   this sandbox 10.79.0.1 -- hush 10.79.0.2;  10.79.0.9: nobody
sandbox_host hush
sandbox_link - x0 10.79.0.1/24 hush x1 10.79.0.2/24
ip neigh add 10.79.0.9 lladdr 02:00:00:00:00:09 dev x0 nud permanent
