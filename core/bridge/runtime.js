window.__wisp = 1;
